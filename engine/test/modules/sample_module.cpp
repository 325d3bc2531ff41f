// A small code module for the loader's tests: one class with two operations and a flag set by a
// static constructor, so a test can tell whether any of the module's code ran.
#include "engine/code_module.h"

extern "C" int g_sample_module_constructed;  // defined by the test program
extern "C" int g_sample_module_main_calls;

namespace {
struct Constructed {
    Constructed() { ++g_sample_module_constructed; }
} constructed;

void Main() { ++g_sample_module_main_calls; }
void Fail() { throw std::runtime_error("sample failure"); }

const engine::ModuleOperation kOperations[] = {{"Main", &Main}, {"Fail", &Fail}};
const engine::ModuleClass kClasses[] = {{"Sample", kOperations, 2}};
const engine::ModuleClassTable kTable = {engine::kModuleAbiVersion, kClasses, 1};
}  // namespace

extern "C" __attribute__((visibility("default"))) const engine::ModuleClassTable* vandrel_module_classes() {
    return &kTable;
}
