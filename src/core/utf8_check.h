#ifndef LEXARO_CORE_UTF8_CHECK_H
#define LEXARO_CORE_UTF8_CHECK_H

// Whether text is valid UTF-8, sixty-four bytes at a time: a dictionary of a
// million lines is checked in a few milliseconds.

#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#define LEXARO_SSE2 1
#include <emmintrin.h>
#endif

class Utf8Check
{
public:
    // The next sixty-four bytes of the text.
    void Add64(const unsigned char* bytes);
    // The end of the text: a sequence it cuts off is invalid.
    void End();

    // Whether every byte so far belongs to a valid sequence; a sequence that
    // the bytes so far leave open is not counted against it before End.
    bool Valid() const;
    // Whether any byte so far is not ASCII.
    bool AnyMultiByte() const { return m_multiByte; }

private:
    bool m_multiByte = false;
#ifdef LEXARO_SSE2
    void Add(__m128i in);

    // The previous sixteen bytes, whose last three may begin a sequence.
    __m128i m_previous = _mm_setzero_si128();
    // Non-zero where a byte was found invalid.
    __m128i m_errors = _mm_setzero_si128();
    // Whether the previous bytes were all ASCII, and whether any of them
    // begins a sequence of three or four bytes.
    bool m_previousAscii = true;
    bool m_previousLong = false;
#else
    void Add16(const unsigned char* bytes);

    // The continuation bytes still due and the range the next one must be in.
    int m_due = 0;
    unsigned char m_low = 0x80, m_high = 0xBF;
    bool m_valid = true;
#endif
};

#ifdef LEXARO_SSE2

// Byte values as the signed bytes SSE2 compares.
#define LEXARO_BYTES(value) _mm_set1_epi8(static_cast<char>(value))

inline void Utf8Check::Add64(const unsigned char* bytes)
{
    __m128i in[4];
    for (int k = 0; k < 4; ++k)
        in[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const __m128i zero = _mm_setzero_si128();
    const __m128i highest = _mm_max_epu8(_mm_max_epu8(in[0], in[1]), _mm_max_epu8(in[2], in[3]));
    const bool nonAscii = _mm_movemask_epi8(highest) != 0;
    if (!nonAscii && m_previousAscii)
        return;
    m_multiByte = m_multiByte || nonAscii;
    const bool hasLong =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(highest, LEXARO_BYTES(0xDF)), zero))
        != 0xFFFF;
    if (hasLong || m_previousLong) {
        for (int k = 0; k < 4; ++k)
            Add(in[k]);
        return;
    }
    // Only ASCII and sequences of two bytes, such as Latin, Greek and
    // Cyrillic letters: every lead byte (C2 to DF) is followed by one
    // continuation byte (80 to BF), and every continuation byte follows a
    // lead.
    const auto lead = [&](__m128i bytes16, __m128i continuation) {
        return _mm_xor_si128(_mm_cmplt_epi8(bytes16, zero), continuation);
    };
    __m128i errors = m_errors;
    __m128i leadBefore = lead(m_previous, _mm_cmplt_epi8(m_previous, LEXARO_BYTES(0xC0)));
    for (int k = 0; k < 4; ++k) {
        const __m128i continuation = _mm_cmplt_epi8(in[k], LEXARO_BYTES(0xC0));
        const __m128i leads = lead(in[k], continuation);
        const __m128i due = _mm_or_si128(_mm_slli_si128(leads, 1), _mm_srli_si128(leadBefore, 15));
        errors = _mm_or_si128(errors, _mm_xor_si128(continuation, due));
        // C0 and C1 begin only overlong forms.
        errors = _mm_or_si128(
            errors, _mm_cmpeq_epi8(_mm_and_si128(in[k], LEXARO_BYTES(0xFE)), LEXARO_BYTES(0xC0)));
        leadBefore = leads;
    }
    m_errors = errors;
    m_previous = in[3];
    m_previousAscii = _mm_movemask_epi8(in[3]) == 0;
    m_previousLong = false;
}

inline void Utf8Check::End()
{
    Add(_mm_setzero_si128());
}

inline bool Utf8Check::Valid() const
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(m_errors, _mm_setzero_si128())) == 0xFFFF;
}

inline void Utf8Check::Add(__m128i in)
{
    const int nonAscii = _mm_movemask_epi8(in);
    // A run of ASCII after ASCII holds nothing to check.
    if (nonAscii == 0 && m_previousAscii)
        return;
    m_multiByte = m_multiByte || nonAscii != 0;
    const __m128i zero = _mm_setzero_si128();
    // Each byte's first, second and third predecessor.
    const __m128i before1 = _mm_or_si128(_mm_slli_si128(in, 1), _mm_srli_si128(m_previous, 15));
    // Bytes E0 and above begin sequences of three or four bytes (or are
    // invalid); text without them, such as Latin, Greek and Cyrillic, skips
    // their checks.
    const bool hasLong =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(in, LEXARO_BYTES(0xDF)), zero)) != 0xFFFF;
    // Non-zero where a continuation byte is due: after any lead byte, two
    // after a lead of three or four, three after a lead of four.
    __m128i due = _mm_subs_epu8(before1, LEXARO_BYTES(0xBF));
    __m128i errors = m_errors;
    if (hasLong || m_previousLong) {
        const __m128i before2 = _mm_or_si128(_mm_slli_si128(in, 2), _mm_srli_si128(m_previous, 14));
        const __m128i before3 = _mm_or_si128(_mm_slli_si128(in, 3), _mm_srli_si128(m_previous, 13));
        due = _mm_or_si128(due, _mm_subs_epu8(before2, LEXARO_BYTES(0xDF)));
        due = _mm_or_si128(due, _mm_subs_epu8(before3, LEXARO_BYTES(0xEF)));
        // F5 to FF begin nothing.
        errors = _mm_or_si128(errors, _mm_subs_epu8(in, LEXARO_BYTES(0xF4)));
        // The second byte's range after E0 (no overlong form), ED (no
        // surrogate), F0 (no overlong form) and F4 (nothing past U+10FFFF).
        const auto after = [&](int lead) { return _mm_cmpeq_epi8(before1, LEXARO_BYTES(lead)); };
        errors = _mm_or_si128(errors,
                              _mm_and_si128(after(0xE0), _mm_cmplt_epi8(in, LEXARO_BYTES(0xA0))));
        errors = _mm_or_si128(errors,
                              _mm_and_si128(after(0xED), _mm_cmpgt_epi8(in, LEXARO_BYTES(0x9F))));
        errors = _mm_or_si128(errors,
                              _mm_and_si128(after(0xF0), _mm_cmplt_epi8(in, LEXARO_BYTES(0x90))));
        errors = _mm_or_si128(errors,
                              _mm_and_si128(after(0xF4), _mm_cmpgt_epi8(in, LEXARO_BYTES(0x8F))));
    }
    // Continuation bytes (80 to BF) exactly where they are due.
    const __m128i continuation = _mm_cmplt_epi8(in, LEXARO_BYTES(0xC0));
    errors = _mm_or_si128(errors, _mm_cmpeq_epi8(_mm_cmpeq_epi8(due, zero), continuation));
    // C0 and C1 begin only overlong forms.
    errors = _mm_or_si128(
        errors, _mm_cmpeq_epi8(_mm_and_si128(in, LEXARO_BYTES(0xFE)), LEXARO_BYTES(0xC0)));
    m_errors = errors;
    m_previous = in;
    m_previousAscii = nonAscii == 0;
    m_previousLong = hasLong;
}

#undef LEXARO_BYTES

#else

inline void Utf8Check::Add64(const unsigned char* bytes)
{
    for (int at = 0; at < 64; at += 16)
        Add16(bytes + at);
}

inline void Utf8Check::Add16(const unsigned char* bytes)
{
    for (int i = 0; i < 16; ++i) {
        const unsigned char byte = bytes[i];
        if (m_due > 0) {
            m_valid = m_valid && byte >= m_low && byte <= m_high;
            --m_due;
            m_low = 0x80;
            m_high = 0xBF;
            continue;
        }
        if (byte < 0x80)
            continue;
        m_multiByte = true;
        if (byte >= 0xC2 && byte <= 0xDF)
            m_due = 1;
        else if (byte >= 0xE0 && byte <= 0xEF)
            m_due = 2;
        else if (byte >= 0xF0 && byte <= 0xF4)
            m_due = 3;
        else
            m_valid = false;
        if (byte == 0xE0)
            m_low = 0xA0;
        else if (byte == 0xED)
            m_high = 0x9F;
        else if (byte == 0xF0)
            m_low = 0x90;
        else if (byte == 0xF4)
            m_high = 0x8F;
    }
}

inline void Utf8Check::End()
{
    m_valid = m_valid && m_due == 0;
    m_due = 0;
}

inline bool Utf8Check::Valid() const
{
    return m_valid;
}

#endif

#endif
