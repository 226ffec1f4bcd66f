/*
 * The known entries of the TAVO gain tables.
 */
#include "tavogaintables.h"

namespace {

const double k1369_02_head[] = { 6.2, 6.7, 7.2 };
const double k1369_02_tail[] = { 1930, 2000 };
const double k1369_13_head[] = { 4.0, 4.1, 4.2 };
const double k1369_13_tail[] = { 1170, 1200 };
const double k1369_14_head[] = { 10.0, 10.2, 10.4 };
const double k1369_14_tail[] = { 1179, 1200 };
const double k30910_10C_head[] = { 1.0, 1.03, 1.05 };
const double k30910_10C_tail[] = { 7.95, 7.97, 8.0 };

template <int H, int T>
constexpr TAVOGAINTABLE table(const char *name, const double (&head)[H], const double (&tail)[T])
{
	return TAVOGAINTABLE{ name, head, H, tail, T };
}

} // namespace

const TAVOGAINTABLE tavogaintable_sensitive_k1369_02 = table("sensitive_k1369_02", k1369_02_head, k1369_02_tail);
const TAVOGAINTABLE tavogaintable_sensitive_k1369_13 = table("sensitive_k1369_13", k1369_13_head, k1369_13_tail);
const TAVOGAINTABLE tavogaintable_sensitive_k1369_14 = table("sensitive_k1369_14", k1369_14_head, k1369_14_tail);
const TAVOGAINTABLE tavogaintable_contrastgain_k30910_10C =
	table("contrastgain_k30910_10C", k30910_10C_head, k30910_10C_tail);

const double *tavogaintable_values(const TAVOGAINTABLE &t)
{
	/* Only a table given whole in its head is usable: the entries
	 * between a head and a tail are not known. */
	if (t.head == nullptr || t.headcount != TAVOGAINTABLE_COUNT)
		return nullptr;
	return t.head;
}
