// hashpw: reads a password (one line) from standard input and prints its Argon2id string in libsodium's
// crypto_pwhash_str format. Used by make-database so no password is ever stored in the clear.
#include <sodium.h>

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    if (sodium_init() < 0) {
        std::fprintf(stderr, "hashpw: libsodium cannot start\n");
        return 1;
    }
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        std::fprintf(stderr, "hashpw: out of memory\n");
        return 1;
    }
    sodium_memzero(password.data(), password.size());
    std::printf("%s\n", hash);
    return 0;
}
