// The one hash that names the card's socket and the progress files: its
// values must never change, or a card and its command line, or a dictionary
// and its progress, would no longer find each other.
#include "remote/hash.h"

#include <gtest/gtest.h>

#include <string>

TEST(HashTest, Fnv1aGivesTheKnownValues)
{
    const std::pair<std::string, uint64_t> known[] = {
        {"", 0xcbf29ce484222325},
        {"a", 0xaf63dc4c8601ec8c},
        {"foobar", 0x85944171f73967e8},
        {"/home/u/\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0.dat", 0xce1496862f5f0cfe},
    };
    for (const auto& [text, hash] : known)
        EXPECT_EQ(Fnv1a64(text.data(), text.size()), hash) << text;
}
