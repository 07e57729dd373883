// Windows: a console gets the text as its own characters, a file or a
// pipe gets UTF-8.

#include "import/console.h"

#include <windows.h>

#include <iostream>
#include <string>

namespace {

// Text for a console, written with WriteConsoleW: a console shows UTF-8
// bytes written as bytes only when its code page happens to be UTF-8.
class ConsoleBuffer : public std::streambuf
{
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof())
            m_text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        m_text.append(text, static_cast<size_t>(count));
        return count;
    }

    int sync() override
    {
        const size_t whole = WholeCharacters(m_text.data(), m_text.size());
        if (whole == 0)
            return 0;
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, m_text.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, m_text.data(), static_cast<int>(whole), &wide[0], length);
        m_text.erase(0, whole);
        DWORD written = 0;
        return WriteConsoleW(m_console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr)
                   ? 0
                   : -1;
    }

private:
    HANDLE m_console;
    std::string m_text;
};

// The stream for the standard handle `which`: through the console where it
// is one, the C++ library's own stream `fallback` where it is a file or a
// pipe, which get UTF-8 as it is.
std::ostream& StreamFor(DWORD which, std::ostream& fallback)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return fallback;
    // They serve to the program's end.
    std::ostream* const stream = new std::ostream(new ConsoleBuffer(handle));
    // Each message reaches the console as soon as it is written.
    stream->setf(std::ios::unitbuf);
    return *stream;
}

} // namespace

std::ostream& ConsoleOut()
{
    static std::ostream& stream = StreamFor(STD_OUTPUT_HANDLE, std::cout);
    return stream;
}

std::ostream& ConsoleErr()
{
    static std::ostream& stream = StreamFor(STD_ERROR_HANDLE, std::cerr);
    return stream;
}
