// The program as it ships, with one addition for the reliability suite: the
// main-loop lateness probe of loop_probe.h, started just before the run.
// Test code only; never installed.

#include "app/application.hpp"

#include "loop_probe.h"

int main()
{
    norvak::ApplicationVariant variant;
    variant.before_run = [](norvak::shell::Shell&, norvak::bridge::EventRegistry&) { loop_probe_start(); };
    return norvak::run_application(variant);
}
