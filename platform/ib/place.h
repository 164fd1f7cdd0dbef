// A place in the program's source: a file and a line. An entry point that
// takes `Place where = Place::here()` as its last argument gets its caller's
// place, the way std::source_location::current() would; the compilers'
// built-ins are used because clang 14 (the fuzz build's compiler) has no
// std::source_location.
#pragma once

namespace ib {

struct Place {
    const char* file = "";
    int line = 0;
    static constexpr Place here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return Place{file, line};
    }
};

} // namespace ib
