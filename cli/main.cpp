// morvale-cli: the engine without a window, for scripted and batch experiments.
#include "CommandLine.hpp"
#include "distribute/MpiSession.hpp"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    const morvale::MpiSession mpi(argc, argv);
    return morvale::cli::RunCommandLine(argc, argv, std::cout, std::cerr, ::isatty(2) != 0, mpi);
}
