// The trigger code of the gen-2 register views: the table read back, the
// code composed from the user's last values and written, and the register
// map's failures as error codes.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "camera_regparam.h"
#include "iidc2camera.h"
#include "property.h"
#include "vexor2trigger.h"
#include "viewvexor2usb.h"
#include "zeloapi4.h"

namespace {

// The lookup returns a reference, so there is a row to read whatever the code: 6, 0 and 999 give
// one whose source, mode and active are zero.
TEST(Vexor2Trigger, CodesReadBack)
{
	struct {
		int32_t code, source, mode, active;
	} const cases[] = {
		{ 1, 1, 0, 0 },	   { 3, 2, 1, 2 },    { 5, 2, 6, 0 },	 { 7, 2, 9, 1 },   { 17, 3, 6, 0 },
		{ 257, 4, 1, 3 },  { 6, 0, 0, 0 },    { 0, 0, 0, 0 },	 { 999, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		const VEXOR2TRIGGER &r = vexor2_triggerrow(c.code);
		EXPECT_EQ(c.source, r.source) << c.code;
		EXPECT_EQ(c.mode, r.mode) << c.code;
		EXPECT_EQ(c.active, r.active) << c.code;
	}
}

// Composing is not the exact reverse of reading back. Source 4 shares the codes of source 2, so
// code 257, read above as 4, 1, 3, is composed as 4. Mode 6 of source 1 gives code 1 even with
// active 3.
TEST(Vexor2Trigger, CodesWritten)
{
	struct {
		int source, mode, active;
		int32_t code;
	} const cases[] = {
		{ 3, 6, 0, 17 }, { 3, 1, 1, 16 }, { 2, 1, 2, 3 }, { 2, 1, 3, 4 }, { 2, 1, 1, 2 },
		{ 2, 6, 2, 5 },	 { 1, 6, 3, 1 },  { 4, 1, 3, 4 }, { 4, 1, 1, 2 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.code, vexor2_triggercode(c.source, c.mode, c.active))
			<< c.source << " " << c.mode << " " << c.active;
}

struct errorcase {
	const char *name;
	const char *status;  // DEVICE STATUS ALL block, empty: none
	int32_t fault;	     // the failure of the write
	int result;
};

// A failed write has its own error code and a failed read keeps its raw code. Just 0x83002000
// brings in DEVICE STATUS ALL, where 1 means cooling and 2 the handshake; without that register,
// and for other failures, the caller's fallback is answered, even if the status is 1.
TEST(Vexor2Trigger, FailuresAsErrorCodes)
{
	const errorcase cases[] = {
		{ "write failed", "register DEVICE STATUS ALL\nvalue 0\nreadonly\n", (int32_t)0x83001003,
		  (int)ZELOERR_FAILWRITECAMERA },
		{ "read failed", "register DEVICE STATUS ALL\nvalue 0\nreadonly\n", (int32_t)0x83001002, (int32_t)0x83001002 },
		{ "device error, cooling", "register DEVICE STATUS ALL\nvalue 1\nreadonly\n", (int32_t)0x83002000,
		  (int)ZELOERR_COOLINGTROUBLE },
		{ "device error", "register DEVICE STATUS ALL\nvalue 2\nreadonly\n", (int32_t)0x83002000,
		  (int)ZELOERR_WRONGHANDSHAKE },
		{ "device error, no status", "", (int32_t)0x83002000, (int)ZELOERR_UNREACH },
		{ "other", "register DEVICE STATUS ALL\nvalue 1\nreadonly\n", (int32_t)0x80000106, (int)ZELOERR_UNREACH },
	};
	for (const auto &c : cases) {
		iidc2test::camera cam(std::string("register ACQUISITION COMMAND\nvalues 1 8 9\nvalue 1\n") + c.status,
				      false);
		myIIDC2 &map = cam.build();
		ASSERT_TRUE(cam.sim().add_fault("ACQUISITION COMMAND", -1, 'w', c.fault)) << c.name;
		// The failing call has to come first, since the translation takes the failure from the
		// map. Command 9 is in the register's value list, which leaves the injected fault as the
		// reason for the refusal.
		EXPECT_FALSE(map.acquisitioncommand(9, 0)) << c.name;
		EXPECT_EQ(c.result, vexor2_iidc2error(&map, ZELOERR_UNREACH)) << c.name;
	}
}

} // namespace
