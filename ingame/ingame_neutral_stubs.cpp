// The functions of the in-game dialogs, menus and panels that are declared but not built yet, each with its neutral
// answer: it does nothing, reports false or finds nothing. The change that builds one takes it out of here.

namespace ingame {}  // namespace ingame
