#pragma once
// A board's signing key pair and the signatures on its league files:
// Ed25519 through libsodium. The secret key lives in one file of mode 0600,
// made afresh (never through a link, never over a file), and in memory only
// inside SecretKey, which wipes it when it goes; it is never written
// anywhere else, logged or shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {
class FileSystem;
}

namespace league {

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSecretKeyBytes = 64;
inline constexpr size_t kSignatureBytes = 64;

/// A secret signing key, wiped from memory when dropped; it cannot be copied.
class SecretKey {
 public:
  SecretKey();
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kSecretKeyBytes> bytes_{};
};

/// False when libsodium cannot be used on this machine.
bool CryptoReady();

/// Makes a new key pair; `public_key` gets its 32 bytes. False when libsodium fails.
bool NewKeyPair(std::string& public_key, SecretKey& secret);
/// The public half of a secret key.
std::string PublicKeyOf(const SecretKey& secret);
/// The detached signature (64 bytes) of a message.
std::string Sign(std::string_view message, const SecretKey& secret);
/// True when the signature is the key's over the message.
bool SignatureHolds(std::string_view message, std::string_view signature, std::string_view public_key);

/// A short name for bytes: the first 8 bytes of their BLAKE2b hash, as 16 hex digits.
std::string ShortHash(std::string_view bytes);

/// `bytes` random bytes as hex digits, from the system's generator: for names nobody can guess.
std::string RandomHex(size_t bytes);
/// A number from 0 to `below` - 1, evenly drawn.
uint32_t RandomBelow(uint32_t below);

/// Writes the secret key into a new file of mode 0600 (O_CREAT | O_EXCL |
/// O_NOFOLLOW: an existing file or a link there is refused) and puts it on
/// the disk. 0, or the errno.
int WriteSecretKeyFile(pc::FileSystem& files, const std::string& path, const SecretKey& secret);
/// Reads the secret key file; the fault in words, or empty. A link, a file
/// that others may read or write, or one of the wrong size is refused.
std::string ReadSecretKeyFile(pc::FileSystem& files, const std::string& path, SecretKey& secret);

}  // namespace league
