// On the include path of the engine's libraries only: every header of this widget module includes
// this one first, so a widget include in the engine fails to compile (docs/ARCHITECTURE.md, section 1).
#error "the engine includes no widget header: widgets belong to src/widgets and the layers above"
