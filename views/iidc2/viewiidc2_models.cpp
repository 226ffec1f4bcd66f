// The model kinds of the generic IIDC2 view, in the order they are tried,
// with each kind's sensor timing object and limited-version list; a model
// that matches none is kind 0. Data only.
#include "viewiidc2.h"

namespace {

const char *const ltvarray_k17816[] = { "4.02", nullptr };
const char *const ltvarray_k31248[] = { "1.00", nullptr };
const char *const ltvarray_k78608_51u[] = { "1.12", "1.00", nullptr };
const char *const ltvarray_k78608[] = { "1.00", nullptr };
const char *const ltvarray_k30910_52u_50[] = { "1.00", nullptr };
const char *const ltvarray_k95143[] = { "1.00", nullptr };

} // namespace

const IIDC2MODELKIND iidc2modelkinds[] = {
	{ "TARNOWELI IIDC2 Based Camera", 0, 0, 0, 0, nullptr },
	{ "K17816-", 1, 1, 1, 0, ltvarray_k17816 },
	{ "K72455-", 1, 1, 1, 0, ltvarray_k17816 },
	{ "K31248-*", 0, 4, 2, 444, ltvarray_k31248 },
	{ "K78608-51U", 0, 2, 2, 519, ltvarray_k78608_51u },
	{ "K78608-*", 0, 2, 2, 519, ltvarray_k78608 },
	{ "K66471-*", 0, 3, 0, 0, nullptr },
	{ "K71001-*", 0, 8, 0, 0, nullptr },
	{ "K30910-52U-50", 0, 5, 1, 0, ltvarray_k30910_52u_50 },
	{ "K95143-*", 0, 6, 2, 831, ltvarray_k95143 },
	{ "K50050-*", 0, 7, 0, 0, nullptr },
	{ "K65245-*", 0, 7, 0, 0, nullptr },
	{ nullptr, 0, 0, 0, 0, nullptr },
};
