// A shared object without a class table.
extern "C" __attribute__((visibility("default"))) int vandrel_not_a_module() { return 0; }
