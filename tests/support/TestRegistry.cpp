#include "TestRegistry.h"

#include "TestHome.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestRegistry::Run>& registered()
{
    static std::map<std::string, TestRegistry::Run> classes;
    return classes;
}

} // namespace

TestRegistry::TestRegistry(const char* name, Run run)
{
    registered()[name] = run;
}

int TestRegistry::run(int argc, char* argv[])
{
    const auto found = argc > 1 ? registered().find(argv[1]) : registered().end();
    if (found == registered().end()) {
        std::fprintf(stderr, "Usage: %s TestClass [Qt Test options]\nTest classes:", argc > 0 ? argv[0] : "");
        for (const auto& [name, run] : registered())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The class runs under its own name, as it did as a program of its own: the application's
    // name (and with it its settings' and data folders) is the program's file name.
    std::string program = argv[0];
    const auto slash = program.rfind('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + found->first;
    std::vector<char*> arguments{program.data()};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

int main(int argc, char* argv[])
{
    // Before the class makes its application object: nothing the test writes reaches the real home.
    const TestHome home;
    return TestRegistry::run(argc, argv);
}
