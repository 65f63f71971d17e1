#include "app/run.hpp"

int main() { return voomi::app::run(); }
