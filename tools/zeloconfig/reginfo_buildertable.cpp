// Which builder describes the setting words of each register-layout
// identifier; the table ends with an empty row.
#include "reginfo.h"

namespace {

struct BUILDERROW {
	REGCAMERAID id;
	// Default arguments are not part of a function pointer's type, so a call through build has to
	// give internal itself.
	bool (*build)(CTRLREG *access, camreginfo &reginfo, bool internal);
};

// Rows may stand in any order, as the lookup compares identifiers one by one and takes the first
// match. New rows go before the last one, whose null builder ends the search.
const BUILDERROW builders[] = {
	{ REGCAMERAID_K30910_22C, get_K30910_22C_reginfo },
	{ REGCAMERAID_K30910_22Cv250, get_K30910_22Cv250_reginfo },
	{ REGCAMERAID_K30910_22Cv320, get_K30910_22Cv320_reginfo },
	{ REGCAMERAID_K30910_22CU, get_K30910_22CU_reginfo },
	{ REGCAMERAID_K30910_22CUv250, get_K30910_22CUv250_reginfo },
	{ REGCAMERAID_K30910_22CUv320, get_K30910_22CUv320_reginfo },
	{ REGCAMERAID_K30910_42U, get_K30910_42U_reginfo },
	{ REGCAMERAID_K30910_42Uv200, get_K30910_42Uv200_reginfo },
	{ REGCAMERAID_K30910_42Uv230, get_K30910_42Uv230_reginfo },
	{ REGCAMERAID_K30910_52U, get_K30910_52U_reginfo },
	{ REGCAMERAID_K30910_62U, get_K30910_62U_reginfo },
	{ REGCAMERAID_K30910_42U40, get_K30910_42U40_reginfo },
	{ REGCAMERAID_K17816_20C, get_K17816_20C_reginfo },
	{ REGCAMERAID_K17816_20CU, get_K17816_20CU_reginfo },
	{ REGCAMERAID_K31248_50U, get_K31248_50U_reginfo },
	{ REGCAMERAID_K78608_50U, get_K78608_50U_reginfo },
	{ REGCAMERAID_K95143_50U, get_K95143_50U_reginfo },
	{ REGCAMERAID_K68257_20UP, get_K68257_20UP_reginfo },
	{ REGCAMERAID_K90645_20UP, get_K90645_20UP_reginfo },
	{ REGCAMERAID_K74866_20UP, get_K74866_20UP_reginfo },
	{ REGCAMERAID_K74866_20UPv103, get_K74866_20UPv103_reginfo },
	{ REGCAMERAID_K74866_22UP, get_K74866_22UP_reginfo },
	{ REGCAMERAID_K50050_20P, get_K50050_20P_reginfo },
	{ REGCAMERAID_K29266_20UP, get_K29266_20UP_reginfo },
	{ REGCAMERAID_K50289_C01, get_K50289_C01_reginfo },
	{ REGCAMERAID_K50289_C01v111, get_K50289_C01v111_reginfo },
	{ REGCAMERAID_UNKNOWN, nullptr },
};

} // namespace

// False has two causes the caller cannot tell apart from the result: no row for the identifier, or
// a reading that failed. REGCAMERAID_UNKNOWN runs into the closing row and gives false with the
// record untouched.
bool get_camreginfo(CTRLREG *access, camreginfo &reginfo, REGCAMERAID id)
{
	for (const BUILDERROW *row = builders; row->build != nullptr; row++) {
		if (row->id == id)
			return row->build(access, reginfo, false);
	}
	return false;
}
