#include "server/game/dice.h"

#include <openssl/rand.h>

#include <random>

namespace sicbo::server::game {
namespace {

int OneDie() {
    // 252 is the largest multiple of 6 below 256: bytes from 252 up are drawn again.
    for (;;) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) {
            // OpenSSL could not reach its entropy source; the kernel's is the same quality.
            static thread_local std::random_device device;
            byte = static_cast<unsigned char>(device() & 0xFF);
        }
        if (byte < 252) return 1 + byte % 6;
    }
}

}  // namespace

Roll RollFairDice() { return {OneDie(), OneDie(), OneDie()}; }

}  // namespace sicbo::server::game
