// sample-library-sql: writes the sample phrases (library_facts.h) as the SQL script that the
// engine's brevicor-newlib takes after the schema, so that the libraries made on Linux and
// those brevicor-newlib.exe makes through the Access driver start with the same phrases.
//
//   sample-library-sql OUT.sql
#include "store/text/library_facts.h"
#include "store/text/sql_literal.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A value as an SQL literal: plain ASCII text between quotes, anything else as its bytes
// (X'..'), so that the script itself stays ASCII and every byte arrives as it was.
std::string Literal(const char* value) {
    std::string text(value);
    bool plain = true;
    for (unsigned char c : text) {
        plain = plain && c >= 0x20 && c < 0x7F;
    }
    if (plain) {
        return brevicor::text::SqlLiteral(text);
    }
    std::string hex = "CAST(X'";
    for (unsigned char c : text) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    return hex + "' AS TEXT)";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sample-library-sql OUT.sql\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "-- The sample phrases, written by the build from store/text/sample_phrases.cpp.\n"
           "INSERT INTO phrase (category, code, content) VALUES\n";
    const auto phrases = brevicor::text::SamplePhrases();
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        out << "    (" << Literal(phrases[i].category) << ", " << Literal(phrases[i].code) << ", "
            << Literal(phrases[i].content) << ")" << (i + 1 < phrases.size() ? ",\n" : ";\n");
    }
    out.close();
    if (!out) {
        std::cerr << "sample-library-sql: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
