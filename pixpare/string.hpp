// SPDX-License-Identifier: MIT
// Fixed-capacity text holder for file names.
#ifndef PIXPARE_STRING_HPP
#define PIXPARE_STRING_HPP

#include <cstddef>
#include <cstring>

class String {
public:
    static constexpr std::size_t Capacity = 255;

    String() { Buffer[0] = 0; }
    String(const String& Str) { *this = Str; }

    String& operator=(const String& Str)
    {
        if (this != &Str) {
            std::memcpy(Buffer, Str.Buffer, sizeof Buffer);
        }
        return *this;
    }

    // A text longer than Capacity is cut; callers that must not cut check
    // Fits first.
    String& operator=(const char* Str)
    {
        std::size_t n = std::strlen(Str);
        if (n > Capacity) {
            n = Capacity;
        }
        std::memmove(Buffer, Str, n);
        Buffer[n] = 0;
        return *this;
    }

    static bool Fits(const char* Str) { return std::strlen(Str) <= Capacity; }

    const char* GetString() const { return Buffer; }
    void Clear() { Buffer[0] = 0; }

private:
    char Buffer[Capacity + 1];
};

#endif
