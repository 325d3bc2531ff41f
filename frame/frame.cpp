// Subsystem 1: start-up, the manager registry and game states.
namespace frame {}
