// Marks a text of plain C++ code (the engine) for translation without translating it there:
// the text stays as written, lupdate finds it under CONTEXT (scripts/update-translations), and
// the window that shows it translates it with QCoreApplication::translate(CONTEXT, text).
#pragma once

#define TW_TRANSLATE_NOOP(context, text) text
