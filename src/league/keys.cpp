/*
 * Makes, stores and uses a board's Ed25519 key pair through libsodium, and gives hashes and random
 * values. NewKeyPair fills a SecretKey that WriteSecretKeyFile puts on the disk; later runs load
 * it with ReadSecretKeyFile and sign with it. CryptoReady is asked before keys are made,
 * signatures verified or random values drawn.
 */
#include "league/keys.h"

#include <fcntl.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>

#include "league/fields.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"

namespace league {

// The header states the sizes itself so that its users need not include sodium.h; the build stops
// if they differ from the library's.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

namespace {

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

SecretKey::SecretKey() = default;
// sodium_memzero is not optimised away, as a plain memset of memory about to be dropped may be.
SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

// sodium_init gives 0 the first time and 1 when it has run already, so this may be called again
// and again.
bool CryptoReady() { return sodium_init() >= 0; }

bool NewKeyPair(std::string& public_key, SecretKey& secret) {
  if (!CryptoReady()) return false;
  // The library writes through the raw pointer, so the string must have its full size first.
  public_key.assign(kPublicKeyBytes, '\0');
  return crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()), secret.data()) == 0;
}

std::string PublicKeyOf(const SecretKey& secret) {
  std::string public_key(kPublicKeyBytes, '\0');
  // Nothing is computed: an Ed25519 secret key in libsodium's form carries the public key in its
  // second half.
  crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(public_key.data()), secret.data());
  return public_key;
}

std::string Sign(std::string_view message, const SecretKey& secret) {
  std::string signature(kSignatureBytes, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, Bytes(message), message.size(),
                       secret.data());
  return signature;
}

bool SignatureHolds(std::string_view message, std::string_view signature, std::string_view public_key) {
  // The library reads fixed sizes from bare pointers, so a shorter string would be read past its
  // end.
  if (signature.size() != kSignatureBytes || public_key.size() != kPublicKeyBytes || !CryptoReady()) return false;
  return crypto_sign_verify_detached(Bytes(signature), Bytes(message), message.size(), Bytes(public_key)) == 0;
}

std::string ShortHash(std::string_view bytes) {
  std::string hash(8, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(), Bytes(bytes), bytes.size(), nullptr,
                     0);
  return HexOf(hash);
}

std::string RandomHex(size_t bytes) {
  std::string random(bytes, '\0');
  if (CryptoReady()) randombytes_buf(random.data(), random.size());
  return HexOf(random);
}

uint32_t RandomBelow(uint32_t below) { return CryptoReady() && below ? randombytes_uniform(below) : 0; }

// Any failure after the file is made removes it again; left there, it would make O_EXCL refuse the
// next try. Sync comes before Close, so 0 means that the key is on the disk.
int WriteSecretKeyFile(pc::FileSystem& files, const std::string& path, const SecretKey& secret) {
  pc::FileSystem::Opened opened = files.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!opened.file) return opened.error;
  // The mode given to Open is narrowed by the umask; this sets it exactly.
  int error = opened.file->SetMode(0600);
  if (!error)
    error = pc::WriteAllAt(*opened.file,
                           std::string_view(reinterpret_cast<const char*>(secret.data()), kSecretKeyBytes), 0);
  if (!error) error = opened.file->Sync();
  if (!error) error = opened.file->Close();
  if (error) static_cast<void>(files.Remove(path));  // a key half written is none: made afresh next time
  return error;
}

std::string ReadSecretKeyFile(pc::FileSystem& files, const std::string& path, SecretKey& secret) {
  pc::FileSystem::Opened opened = files.Open(path, O_RDONLY | O_NOFOLLOW, 0);
  // What is not a plain file (a link, a FIFO, a device) is named in words, as the league's other files are.
  if (!opened.file) return opened.error == ENOENT ? "it is missing" : pc::WriteFailureText(pc::ReadError(opened.error));
  pc::FileStatus status;
  if (int error = opened.file->Status(status)) return std::strerror(error);
  // The mask holds the bits of group and others: 0600 leaves 0, 0640 leaves 040 and is refused.
  if (status.mode & 077) return "others may read or write it (it must be mode 0600)";
  if (status.size != kSecretKeyBytes) return "it is not a key";
  std::string bytes;
  if (int error = pc::ReadAllAt(*opened.file, kSecretKeyBytes, 0, bytes)) return std::strerror(error);
  // The read may give fewer bytes than the status told, and memcpy needs them all.
  if (bytes.size() != kSecretKeyBytes) return "it is not a key";
  std::memcpy(secret.data(), bytes.data(), kSecretKeyBytes);
  // This copy is outside SecretKey, whose destructor cannot wipe it.
  sodium_memzero(bytes.data(), bytes.size());
  return {};
}

}  // namespace league
