// The entry point of the shipped program.

#include "app/application.hpp"

int main()
{
    return norvak::run_application();
}
