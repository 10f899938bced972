/* SPDX-License-Identifier: MIT */
/* ATmega328P firmware for c_export_test: composes every Hangul syllable with
   an exported font, times each composition with Timer1 (one count a cycle)
   and prints a CRC-32 of all glyphs over the UART; then sleeps with
   interrupts off, which ends a simulation. Built with -DEXPORT_NAME=name
   -DEXPORT_HEADER="name.h". */
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

#include EXPORT_HEADER

#define PASTE2(a, b) a##b
#define PASTE(a, b) PASTE2(a, b)
#define EXPORTED(suffix) PASTE(EXPORT_NAME, suffix)

#define BAUD 115200UL
#define CRC_POLYNOMIAL 0xEDB88320UL /* CRC-32, reflected */

static void put_char(char c)
{
    while ((UCSR0A & _BV(UDRE0)) == 0) { }
    UDR0 = (uint8_t)c;
}

static void put_text(const char* text)
{
    while (*text != 0) {
        put_char(*text++);
    }
}

static void put_number(uint32_t value)
{
    char digits[11];
    uint8_t count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        put_char(digits[--count]);
    }
}

static void put_hex(uint32_t value)
{
    int shift;
    for (shift = 28; shift >= 0; shift -= 4) {
        put_char("0123456789abcdef"[(value >> shift) & 0xFu]);
    }
}

int main(void)
{
    uint8_t glyph[EXPORTED(_GLYPH_BYTES)];
    uint32_t crc = 0xFFFFFFFFUL;
    uint32_t cycles = 0;
    uint16_t slowest = 0;
    uint16_t composed = 0;
    uint16_t overhead;
    uint32_t code_point;

    UBRR0 = (uint16_t)(F_CPU / 16 / BAUD - 1);
    UCSR0B = _BV(TXEN0);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00); /* 8N1 */
    TCCR1A = 0;
    TCCR1B = _BV(CS10); /* the CPU clock, undivided */

    /* What starting and reading the timer costs by itself. */
    TCNT1 = 0;
    overhead = TCNT1;

    for (code_point = 0xAC00UL; code_point <= 0xD7A3UL; code_point++) {
        uint16_t took;
        uint8_t i;
        TCNT1 = 0;
        composed = (uint16_t)(composed + (uint16_t)EXPORTED(_glyph)(code_point, glyph));
        took = (uint16_t)(TCNT1 - overhead);
        cycles += took;
        if (took > slowest) {
            slowest = took;
        }
        for (i = 0; i < sizeof glyph; i++) {
            uint8_t bit;
            crc ^= glyph[i];
            for (bit = 0; bit < 8; bit++) {
                crc = (crc & 1) != 0 ? crc >> 1 ^ CRC_POLYNOMIAL : crc >> 1;
            }
        }
    }

    put_text("composed ");
    put_number(composed);
    put_text("\nchecksum ");
    put_hex(~crc);
    put_text("\ncycles per glyph ");
    put_number((cycles + composed / 2) / composed);
    put_text(" slowest ");
    put_number(slowest);
    put_text("\n");

    /* Let the last byte leave, then stop for good. */
    UCSR0A = _BV(TXC0);
    while ((UCSR0A & _BV(TXC0)) == 0) { }
    __asm__ __volatile__("cli");
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
    return 0;
}
