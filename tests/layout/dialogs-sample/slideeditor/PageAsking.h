// A page that shows its hint itself.
#pragma once

inline int ShowHint(TFormHint &Hint) { return Hint.exec(); }
