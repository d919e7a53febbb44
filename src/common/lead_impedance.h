#pragma once
// Raw lead-impedance byte to ohms, as the plus families report it (impedance measurement,
// statistics trend, stored statistics): y = 2x - 150 (y <= 0 gives 40, y > 189 gives 189),
// ohms = -Int(180 / ln(y / 190)), at most 2000.

int lead_imp_ohms(int raw);
