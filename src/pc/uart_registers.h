#pragma once
// The 8250/16450/16550 UART's registers and bits by their datasheet names:
// one set for the UART model, the serial driver that programs it and the host
// lines that turn its settings into a device's.

#include <cstdint>

namespace pc::uart {

// Register offsets from the base port.
inline constexpr uint16_t kRbrThr = 0;  // RBR (read), THR (write); DLL when DLAB is set
inline constexpr uint16_t kIer = 1;     // IER; DLM when DLAB is set
inline constexpr uint16_t kIirFcr = 2;  // IIR (read), FCR (write)
inline constexpr uint16_t kLcr = 3;
inline constexpr uint16_t kMcr = 4;
inline constexpr uint16_t kLsr = 5;
inline constexpr uint16_t kMsr = 6;
inline constexpr uint16_t kScr = 7;

// IER: the interrupt enables.
inline constexpr uint8_t kIerRda = 0x01;   // received data available
inline constexpr uint8_t kIerThre = 0x02;  // transmit holding register empty
inline constexpr uint8_t kIerRls = 0x04;   // receiver line status
inline constexpr uint8_t kIerMsi = 0x08;   // modem status
inline constexpr uint8_t kIerAll = kIerRda | kIerThre | kIerRls | kIerMsi;

// IIR: bit 0 clear while an interrupt is pending; bits 1-2 say which.
inline constexpr uint8_t kIirNone = 0x01;
inline constexpr uint8_t kIirRls = 0x06;
inline constexpr uint8_t kIirRda = 0x04;
inline constexpr uint8_t kIirThre = 0x02;
inline constexpr uint8_t kIirMsi = 0x00;

// LCR: the line format.
inline constexpr uint8_t kLcrWordLength = 0x03;   // WLS1-0: data bits minus 5
inline constexpr uint8_t kLcrStopBits = 0x04;     // STB: 2 stop bits (1.5 with 5 data bits)
inline constexpr uint8_t kLcrParity = 0x08;       // PEN: parity enable
inline constexpr uint8_t kLcrEvenParity = 0x10;   // EPS: even (else odd)
inline constexpr uint8_t kLcrStickParity = 0x20;  // SP: parity bit fixed (mark, or space with EPS)
inline constexpr uint8_t kLcrBreak = 0x40;
inline constexpr uint8_t kLcrDlab = 0x80;  // divisor latch access

// MCR: the modem control outputs and loopback.
inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut1 = 0x04;
inline constexpr uint8_t kMcrOut2 = 0x08;  // on PC adapters, gates the interrupt onto the IRQ line
inline constexpr uint8_t kMcrLoop = 0x10;
inline constexpr uint8_t kMcrAll = kMcrDtr | kMcrRts | kMcrOut1 | kMcrOut2 | kMcrLoop;

// LSR: the line status.
inline constexpr uint8_t kLsrDr = 0x01;    // data ready
inline constexpr uint8_t kLsrOe = 0x02;    // overrun error
inline constexpr uint8_t kLsrPe = 0x04;    // parity error
inline constexpr uint8_t kLsrFe = 0x08;    // framing error
inline constexpr uint8_t kLsrBi = 0x10;    // break interrupt
inline constexpr uint8_t kLsrThre = 0x20;  // transmit holding register empty
inline constexpr uint8_t kLsrTemt = 0x40;  // transmitter empty
inline constexpr uint8_t kLsrErrors = kLsrOe | kLsrPe | kLsrFe | kLsrBi;

// MSR: the modem status, changes in bits 0-3, the lines in bits 4-7.
inline constexpr uint8_t kMsrDcts = 0x01;
inline constexpr uint8_t kMsrDdsr = 0x02;
inline constexpr uint8_t kMsrTeri = 0x04;  // trailing edge of ring
inline constexpr uint8_t kMsrDdcd = 0x08;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrRi = 0x40;
inline constexpr uint8_t kMsrDcd = 0x80;  // carrier detect
inline constexpr uint8_t kMsrDeltas = 0x0F;
inline constexpr uint8_t kMsrInputs = 0xF0;

}  // namespace pc::uart
