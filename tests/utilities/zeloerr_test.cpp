// Every code's text, exactly as users see it.
#include <gtest/gtest.h>

#include "zeloerr.h"

namespace {

// Pins the text lookup from both sides: one table pairs codes with the strings they must give, and
// a second list holds codes that must fall back to the common "Undescribable!" text. Both tests
// pass raw 32-bit values through a cast to ZELOERR, so numbers that have no enumerator can be
// tried as well.
struct row
{
	// Unsigned, so that codes with the top bit set, such as 0x80000101, can be written in the
	// braces below without a narrowing error.
	uint32_t code;
	const char *text;
};

// Spelling, case and punctuation are all compared, so a corrected word in the library needs the
// same change here. Note that 0x8000083E, 0x8000083F and 0x80000841 end without an exclamation
// mark.
const row texts[] = {
	{0x00000000, "No error!"},
	{0x80000101, "Status is busy!"},
	{0x80000102, "Process Aborted!"},
	{0x80000103, "Status is not ready!"},
	{0x80000104, "Status is not stable!"},
	{0x80000105, "Unstable error!"},
	{0x80000106, "Process Timeout!"},
	{0x80000107, "Status is not busy!"},
	{0x80000110, "Other already used!"},
	{0x80000201, "Out of resources!"},
	{0x80000203, "Out of memory!"},
	{0x80000204, "No module!"},
	{0x80000205, "No driver!"},
	{0x80000206, "No cameras!"},
	{0x80000207, "No grabber!"},
	{0x80000211, "Invalid module!"},
	{0x80000212, "Invalid comm port!"},
	{0x80000301, "Lost Frame detected!"},
	{0x80000302, "Cooling Trouble!"},
	{0x80000303, "No Trigger!"},
	{0x80000304, "Temperature trouble!"},
	{0x80000305, "Too Frequent Trigger!"},
	{0x80000321, "Invalid Image!"},
	{0x80000801, "Unknown Message ID!"},
	{0x80000802, "Unknown String ID!"},
	{0x80000803, "Unknown Parameter ID!"},
	{0x80000804, "Unknown/Non-Suppoted Bits Type!"},
	{0x80000805, "Unknown/Non-Suppoted Data Type!"},
	{0x80000806, "Invalid Camera!"},
	{0x80000807, "Invalid Handle!"},
	{0x80000808, "Invalid Parameter!"},
	{0x80000821, "Invalid Value!"},
	{0x80000822, "Value is out of range!"},
	{0x80000823, "Property is not writable!"},
	{0x80000824, "Property is not readable!"},
	{0x80000825, "Invalid Property!"},
	{0x80000826, "New API has to be used!"},
	{0x80000827, "Unexpected camera handshake!"},
	{0x80000828, "No returnable property ID!"},
	{0x80000829, "Invalid Channel!"},
	{0x8000082A, "Invalid View!"},
	{0x8000082B, "Invalid Subarray!"},
	{0x8000082D, "No Value Text!"},
	{0x8000082E, "Wrong Property Value!"},
	{0x80000830, "Not Same Parameter by Pair!"},
	{0x80000832, "FrameBundle mode should be OFF!"},
	{0x80000833, "Invalid Frame Index!"},
	{0x80000834, "Invalid Session Index!"},
	{0x80000838, "No Correction Data!"},
	{0x80000839, "Independent value by Channel!"},
	{0x8000083A, "Independent value by View!"},
	{0x8000083E, "Invaild Calibration Setting"},
	{0x8000083F, "Less system Memory"},
	{0x80000841, "Internal error: Invalid address"},
	{0x80000842, "Invalid selected lines!"},
	{0x80000F00, "Device Installation In Progress!"},
	{0x80000F01, "Unreach error!"},
	{0x80000F02, "Not implemented!"},
	{0x80000F03, "Not supported!"},
	{0x80000F06, "Missing Frame Trouble detected!"},
	{0x80000F07, "No camera connection!"},
	{0x80000F09, "Delayed Frame!"},
	{0x80001002, "Frame Grabber needs firemware update!"},
	{0x81001001, "Failed to open bus connection!"},
	{0x82001001, "Failed to open camera connection!"},
	{0x82001002, "Device Problem is occured!"},
	{0x83001002, "Failed to read from the camera!"},
	{0x83001003, "Failed to write to the camera!"},
	{0x83001004, "Conflict COM port!"},
	{0x83001005, "Optics block is unplugged!"},
	{0x83001006, "Failed to calibrate!"},
	{0x83001007, "Not Found Calibration Data!"},
	{0x83001008, "Incorrect Cable Connection!"},
	{0x83001011, "Mismatch Configuration!"},
	{0x84000105, "5th parameter is invalid!"},
	{0x84000107, "7th parameter is invalid!"},
	{0x84000108, "8th parameter is invalid!"},
	{0x84000109, "9th parameter is invalid!"},
	{0x84001001, "ZELOREC failed to open the file!"},
	{0x84001002, "ZELOREC is invalid handle!"},
	{0x84001003, "ZELOREC failed to write the data!"},
	{0x84001004, "ZELOREC failed to read the data!"},
	{0x84001005, "ZELOREC is recording data now!"},
	{0x84001006, "ZELOREC writes full frame of the session!"},
	{0x84001007, "ZELOREC handle is already occupied by other HZELO!"},
	{0x84001008, "ZELOREC is set the large value to user data size!"},
	{0x84002001, "ZELOWAIT is invalid handle!"},
	{0xA4010003, "API_INIT has a invalid parameter is initoptionbytes!"},
	{0xA4010004, "API_INIT has a invalid parameter is initoption!"},
	{0xB0000001, "Still initializing!"},
};

TEST(ErrText, EveryCodeWithAText)
{
	// EXPECT lets the loop run on after a mismatch, so one run lists every differing code. The
	// code is printed in hex to match the way the table is written.
	for (const row &r : texts)
		EXPECT_STREQ(zeloerr2text(static_cast<ZELOERR>(r.code)), r.text) << std::hex << r.code;
}

// Guards against a lookup that is too generous, for instance one that matches a whole range or
// only the upper bits: 0xA4010003 has a text, while 0xA401C000 with the same upper half must not.
TEST(ErrText, EverythingElseIsUndescribable)
{
	// ZELOERR_SUCCESS belongs here although code 0 reads "No error!", so the two are different
	// values. Braces reject a constant that does not fit uint32_t, hence the explicit casts for
	// codes whose enum value may be negative. Among the neighbours, 0x84000106 sits in the gap
	// between the 5th and 7th parameter texts, and 0xB0000002 follows the last row of the table.
	const uint32_t others[] = {
		// named codes without a text of their own
		ZELOERR_SUCCESS, ZELOERR_SUCCESS_DELAYEDFRAMESTART, ZELOERR_SUCCESS_PROP_GETATTR,
		static_cast<uint32_t>(ZELOERR_NOCOMBINATION), static_cast<uint32_t>(ZELOERR_ACCESSDENY),
		static_cast<uint32_t>(ZELOERR_UNKNOWN), static_cast<uint32_t>(ZELOERR_NEWRUNTIMEREQUIRED),
		static_cast<uint32_t>(ZELOERR_INVALIDMEMBER_3), static_cast<uint32_t>(ZELOERR_ALREADYOPENED),
		static_cast<uint32_t>(ZELOERR_INVALIDPIXELTYPE),
		// the option-collision range, both ends included
		0xA401C000, 0xA401C005, 0xA401FFFF,
		// neighbours of listed codes and odd values
		0x80000100, 0x80000109, 0x84000106, 0xB0000002, 0x7FFFFFFF, 0xFFFFFFFF, 0x00000058, 5,
	};
	// The fallback is a real string, never null, so callers can print the result for an unlisted
	// code too. A code that gains a text must move from this list to the table above, or this
	// check fails.
	for (uint32_t c : others)
		EXPECT_STREQ(zeloerr2text(static_cast<ZELOERR>(c)), "Undescribable!") << std::hex << c;
}

} // namespace
