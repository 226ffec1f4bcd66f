// Under ctest the copy path tests run once more with every frame copy
// streaming past the cache (threshold 0), on the baseline build of the copy
// loops (ZELO_TEST_COPYMODE=stream-baseline) and on the widest the
// processor runs (stream-widest); without the variable they run as built.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "streamcopy.h"
#include "widekernel.h"

namespace {

class copymode : public ::testing::Environment
{
public:
	void SetUp() override
	{
		const char *mode = getenv("ZELO_TEST_COPYMODE");
		if (!mode || !*mode)
			return;
		streamcopy_set_threshold(0);
		widekernel_cap(strcmp(mode, "stream-baseline") == 0 ? WIDEKERNEL_BASELINE : WIDEKERNEL_WIDEST);
		printf("copy mode %s: every copy streams, loops capped at level %d\n", mode, widekernel_get_cap());
	}
};

::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new copymode);

} // namespace
