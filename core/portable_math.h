// Sine, cosine and arc tangent that give the same bits on every machine and with every compiler: fixed polynomials
// in plain double arithmetic, no call into the C library. The game's own geometry uses them wherever a result
// reaches the battlefield. Accurate to within an ulp for arguments of magnitude below 500,000.
#pragma once

namespace core {

double PortableSin(double x);
double PortableCos(double x);
double PortableAtan(double x);

}  // namespace core
