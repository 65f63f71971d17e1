#include <string>
#include <vector>

#include "app/run.hpp"

int main(int argc, char** argv) { return voomi::app::run(std::vector<std::string>(argv, argv + argc)); }
