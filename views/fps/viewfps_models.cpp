/*
 * viewfps: identification. new_viewfps asks the camera who it is over the
 * grabber's serial line, finds the model in the FPS model table (a model
 * text and, for some models, a firmware version give a model number and
 * three options) and builds the view for that model. A camera of this
 * maker's FPS family whose model the table lacks, but which states a
 * required runtime version, gets the generic model 239, whose view only
 * reports that a newer runtime is needed.
 */
#include "viewfps.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "misctext.h"
#include "qRegistry.h"
#include "viewfactory.h"

namespace {

/* Version tests of a row. */
enum : int32_t {
	// The test decides before any comparison, so the version text of such a row is never looked
	// at.
	FPSVER_ANY = 100, /* a row without version: always holds */
	FPSVER_EQUAL = 0,
	// Equality counts as holding: version "5.0" passes a row that asks for "5.0".
	FPSVER_NOTBELOW = 1,
	FPSVER_BELOW = -2,
};

// One line of the model table, filled by position in this member order. Exchanging two of the
// integer members would still compile and would silently exchange their values in the rows. A row
// whose name is null ends the table, and both loops over it rely on that.
struct fpsmodelrow {
	// Read as a pattern by name_matches. The present names hold none of the wildcard characters,
	// so each one matches its exact, case-sensitive text.
	const char *name;
	// Null in the rows that carry FPSVER_ANY. Elsewhere it must be written the way the camera
	// answers ?VER after the prefix, because the comparison works on characters, not on numbers.
	const char *version;
	int32_t test;
	// Not unique: 152, for one, serves several names whose options differ in part, so a number
	// does not lead back to one row.
	int32_t number;
	int32_t interface_bits;
	int32_t sensormode_option;
	// The last two values of a row are easily confused: a row ending in 0, 6 has sensormode_option
	// 0 and sensor_option 6.
	int32_t sensor_option;
};

/* The rows of one name stand in the order their version tests are tried;
 * the first row that matches is taken. */
const fpsmodelrow fpsmodels[] = {
	{ "K77486D-42", "7.0", FPSVER_NOTBELOW, 171, 0x2000000, 1, 0 },
	{ "K77486D-42", nullptr, FPSVER_ANY, 167, 0x1000000, 0, 0 },
	{ "K77486D-70", "1.23", FPSVER_NOTBELOW, 171, 0x2000000, 1, 0 },
	{ "K77486D-70", nullptr, FPSVER_ANY, 170, 0x2000000, 1, 0 },
	{ "K91016DK-40", "5.0", FPSVER_NOTBELOW, 230, 0x1000000, 0, 0 },
	{ "K91016DK-40", nullptr, FPSVER_ANY, 172, 0x1000000, 0, 0 },
	{ "K91016DK-44", "4.85", FPSVER_NOTBELOW, 175, 0x1000000, 0, 0 },
	{ "K91016DK-44", nullptr, FPSVER_ANY, 174, 0x1000000, 0, 0 },
	{ "K91016DK-40F", "5.02", FPSVER_EQUAL, 227, 0x1000000, 0, 0 },
	{ "K91016DK-40F", "5.0", FPSVER_NOTBELOW, 226, 0x1000000, 0, 0 },
	{ "K91016DK-40F", nullptr, FPSVER_ANY, 201, 0x1000000, 0, 0 },
	{ "K91016DK-40T", "5.0", FPSVER_NOTBELOW, 235, 0x1000000, 0, 0 },
	{ "K91016DK-40T", nullptr, FPSVER_ANY, 194, 0x1000000, 0, 0 },
	{ "K24579DK-40", "4.0", FPSVER_NOTBELOW, 222, 0x1000000, 0, 0 },
	{ "K24579DK-40", nullptr, FPSVER_ANY, 176, 0x1000000, 0, 0 },
	{ "K24579DK-40R", "3.3", FPSVER_NOTBELOW, 192, 0x1000000, 0, 0 },
	{ "K24579DK-40R", nullptr, FPSVER_ANY, 191, 0x1000000, 0, 0 },
	{ "K24579DK-63", "3.0", FPSVER_BELOW, 216, 0x1000000, 0, 0 },
	{ "K24579DK-63", nullptr, FPSVER_ANY, 178, 0x1000000, 0, 0 },
	{ "K70995D-48B", "5.38", FPSVER_NOTBELOW, 243, 0x1000000, 0, 6 },
	{ "K70995D-48B", "5.30", FPSVER_NOTBELOW, 203, 0x1000000, 0, 6 },
	{ "K70995D-48B", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 6 },
	{ "K60543D-48B", "2.73", FPSVER_EQUAL, 231, 0x1000000, 0, 0 },
	{ "K60543D-48B", "2.99", FPSVER_EQUAL, 232, 0x1000000, 0, 0 },
	{ "K60543D-48B", "2.73", FPSVER_NOTBELOW, 205, 0x1000000, 0, 0 },
	{ "K60543D-48B", "2.0", FPSVER_NOTBELOW, 190, 0x1000000, 0, 0 },
	{ "K60543D-48B", nullptr, FPSVER_ANY, 187, 0x1000000, 0, 0 },
	{ "K60543D-48", "2.0", FPSVER_NOTBELOW, 190, 0x1000000, 0, 0 },
	{ "K60543D-48", nullptr, FPSVER_ANY, 187, 0x1000000, 0, 0 },
	{ "K98952D-48F", "7.0", FPSVER_NOTBELOW, 234, 0x2000000, 1, 0 },
	{ "K98952D-48F", nullptr, FPSVER_ANY, 213, 0x1000000, 0, 0 },
	{ "K81309DK-40", "5.0", FPSVER_NOTBELOW, 186, 0x1000000, 0, 6 },
	{ "K81309DK-40", nullptr, FPSVER_ANY, 172, 0x1000000, 0, 6 },
	{ "K81309DK-40U", "5.0", FPSVER_NOTBELOW, 225, 0x1000000, 0, 0 },
	{ "K81309DK-40U", nullptr, FPSVER_ANY, 201, 0x1000000, 0, 0 },
	{ "K51350DK-40", "2.01", FPSVER_EQUAL, 229, 0x1000000, 0, 0 },
	{ "K51350DK-40", "2.03", FPSVER_EQUAL, 229, 0x1000000, 0, 0 },
	{ "K51350DK-40", "3.0", FPSVER_BELOW, 228, 0x1000000, 0, 0 },
	{ "K51350DK-40", nullptr, FPSVER_ANY, 176, 0x1000000, 0, 6 },
	{ "K91526D-40", "2.0", FPSVER_NOTBELOW, 190, 0x1000000, 0, 0 },
	{ "K91526D-40", nullptr, FPSVER_ANY, 187, 0x1000000, 0, 0 },
	{ "K54883D-70", "1.23", FPSVER_NOTBELOW, 171, 0x2000000, 1, 0 },
	{ "K54883D-70", nullptr, FPSVER_ANY, 170, 0x2000000, 1, 0 },
	{ "K78425DK-41", "1.30", FPSVER_NOTBELOW, 217, 0x1000000, 0, 0 },
	{ "K78425DK-41", nullptr, FPSVER_ANY, 208, 0x1000000, 0, 0 },
	{ "K44632DK-41", "1.30", FPSVER_NOTBELOW, 216, 0x1000000, 0, 0 },
	{ "K44632DK-41", nullptr, FPSVER_ANY, 207, 0x1000000, 0, 0 },
	{ "K44632DK-41M", "1.30", FPSVER_NOTBELOW, 238, 0x1000000, 0, 0 },
	{ "K44632DK-41M", nullptr, FPSVER_ANY, 211, 0x1000000, 0, 0 },
	{ "K44632DK-41R", "1.41", FPSVER_NOTBELOW, 233, 0x1000000, 0, 0 },
	{ "K44632DK-41R", nullptr, FPSVER_ANY, 219, 0x1000000, 0, 0 },
	{ "K77160DK-41", "1.30", FPSVER_NOTBELOW, 217, 0x1000000, 0, 0 },
	{ "K77160DK-41", nullptr, FPSVER_ANY, 208, 0x1000000, 0, 0 },
	{ "K77160DK-41B", "5.02", FPSVER_EQUAL, 237, 0x1000000, 0, 0 },
	{ "K77160DK-41B", nullptr, FPSVER_ANY, 236, 0x1000000, 0, 0 },
	{ "K93550DK-41", "1.30", FPSVER_NOTBELOW, 216, 0x1000000, 0, 0 },
	{ "K93550DK-41", nullptr, FPSVER_ANY, 207, 0x1000000, 0, 0 },
	{ "K62293D", nullptr, FPSVER_ANY, 145, 2, 0, 0 },
	{ "K7093SK-06", nullptr, FPSVER_ANY, 146, 2, 0, 0 },
	{ "K8426CA-09", nullptr, FPSVER_ANY, 147, 1, 0, 0 },
	{ "K4317CA-02", nullptr, FPSVER_ANY, 148, 1, 0, 0 },
	{ "K4317SK-25", nullptr, FPSVER_ANY, 149, 1, 0, 0 },
	{ "K2145CA-02", nullptr, FPSVER_ANY, 150, 1, 0, 0 },
	{ "K72585D-40", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 0 },
	{ "K72585D-40B", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 6 },
	{ "K72585D-40C", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 7 },
	{ "K72585D-49", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 2 },
	{ "K72585D-50", nullptr, FPSVER_ANY, 152, 0x2000000, 0, 0 },
	{ "K94316D-40", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 2 },
	{ "K94316D-40G", nullptr, FPSVER_ANY, 152, 0x1000000, 0, 2 },
	{ "K72585D-42A", nullptr, FPSVER_ANY, 155, 0x1000000, 0, 0 },
	{ "K72585D-42B", nullptr, FPSVER_ANY, 156, 0x1000000, 0, 0 },
	{ "K72585D-42", nullptr, FPSVER_ANY, 157, 0x1000000, 0, 0 },
	{ "K72585D-42C", nullptr, FPSVER_ANY, 157, 0x1000000, 0, 0 },
	{ "K22374D-42", nullptr, FPSVER_ANY, 161, 0x1000000, 0, 0 },
	{ "K22374D-43", nullptr, FPSVER_ANY, 161, 0x1000000, 0, 0 },
	{ "K22374D-52", nullptr, FPSVER_ANY, 161, 0x2000000, 0, 0 },
	{ "K22374D-57", nullptr, FPSVER_ANY, 161, 0x2000000, 2, 0 },
	{ "K22374G-42", nullptr, FPSVER_ANY, 161, 0x1000000, 0, 0 },
	{ "K22374D-70", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K22374D-77", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K22374D-70G", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K22374D-70P", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K22374D-02-00", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K12771D-70", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K12771D-70U", nullptr, FPSVER_ANY, 164, 0x2000000, 1, 0 },
	{ "K22374D-70-FULL", nullptr, FPSVER_ANY, 165, 0x2000000, 1, 0 },
	{ "K77486D-42B", nullptr, FPSVER_ANY, 167, 0x1000000, 0, 0 },
	{ "K77486D-43", nullptr, FPSVER_ANY, 167, 0x1000000, 0, 0 },
	{ "K77486D-43G", nullptr, FPSVER_ANY, 167, 0x1000000, 0, 0 },
	{ "K77486D-52", nullptr, FPSVER_ANY, 167, 0x2000000, 2, 0 },
	{ "K77486D-57", nullptr, FPSVER_ANY, 167, 0x2000000, 2, 0 },
	{ "K77486G-42", nullptr, FPSVER_ANY, 167, 0x1000000, 0, 0 },
	{ "K77486D-70P", nullptr, FPSVER_ANY, 170, 0x2000000, 1, 0 },
	{ "K77486D-70G", nullptr, FPSVER_ANY, 171, 0x2000000, 1, 0 },
	{ "K77486D-70S", nullptr, FPSVER_ANY, 171, 0x2000000, 1, 0 },
	{ "K54883D-70F", nullptr, FPSVER_ANY, 171, 0x2000000, 1, 0 },
	{ "K54883D-70U", nullptr, FPSVER_ANY, 171, 0x2000000, 1, 0 },
	{ "K54883D-70MT", nullptr, FPSVER_ANY, 171, 0x2000000, 1, 0 },
	{ "K91016CK-40", nullptr, FPSVER_ANY, 172, 0x1000000, 0, 0 },
	{ "K91016DK-47", nullptr, FPSVER_ANY, 172, 0x1000000, 0, 0 },
	{ "K91016DK-40SPL", nullptr, FPSVER_ANY, 173, 0x1000000, 0, 0 },
	{ "K24579CK-40", nullptr, FPSVER_ANY, 176, 0x1000000, 0, 0 },
	{ "K24579DK-47", nullptr, FPSVER_ANY, 176, 0x1000000, 0, 0 },
	{ "K24579DK-41", nullptr, FPSVER_ANY, 177, 0x1000000, 0, 0 },
	{ "K25495D-40", nullptr, FPSVER_ANY, 179, 0x1000000, 0, 0 },
	{ "K25495D-50", nullptr, FPSVER_ANY, 179, 0x2000000, 0, 0 },
	{ "K89861D-40", nullptr, FPSVER_ANY, 179, 0x1000000, 0, 2 },
	{ "K74773D-57", nullptr, FPSVER_ANY, 183, 0x2000000, 2, 0 },
	{ "K43929D-56", nullptr, FPSVER_ANY, 184, 0x2000000, 1, 0 },
	{ "K43929D-56S", nullptr, FPSVER_ANY, 184, 0x2000000, 1, 0 },
	{ "K71111D-56", nullptr, FPSVER_ANY, 184, 0x2000000, 1, 0 },
	{ "K43929D-57", nullptr, FPSVER_ANY, 185, 0x2000000, 2, 0 },
	{ "K98952D-48", nullptr, FPSVER_ANY, 188, 0x1000000, 0, 0 },
	{ "K61439D-40", nullptr, FPSVER_ANY, 188, 0x1000000, 0, 0 },
	{ "K61439D-40G", nullptr, FPSVER_ANY, 188, 0x1000000, 0, 0 },
	{ "K74773D-56", nullptr, FPSVER_ANY, 189, 0x2000000, 1, 0 },
	{ "K74773D-56Y", nullptr, FPSVER_ANY, 189, 0x2000000, 1, 0 },
	{ "K81813D-56", nullptr, FPSVER_ANY, 189, 0x2000000, 1, 0 },
	{ "K91016DK-41", nullptr, FPSVER_ANY, 193, 0x1000000, 0, 0 },
	{ "K91016DK-40L", nullptr, FPSVER_ANY, 194, 0x1000000, 0, 0 },
	{ "K61594DK-44", nullptr, FPSVER_ANY, 196, 0x1000000, 0, 0 },
	{ "K13021DK-80", nullptr, FPSVER_ANY, 197, 0x1000000, 0, 0 },
	{ "K98952D-48K", nullptr, FPSVER_ANY, 198, 0x1000000, 0, 0 },
	{ "K60543D-40", nullptr, FPSVER_ANY, 199, 0x1000000, 0, 0 },
	{ "K51350DK-40U", nullptr, FPSVER_ANY, 200, 0x1000000, 0, 0 },
	{ "K51350DK-40E", nullptr, FPSVER_ANY, 202, 0x1000000, 0, 6 },
	{ "K61439D-40P", nullptr, FPSVER_ANY, 204, 0x1000000, 0, 0 },
	{ "K98952D-48U", nullptr, FPSVER_ANY, 206, 0x1000000, 0, 0 },
	{ "K61439D-40R", nullptr, FPSVER_ANY, 209, 0x1000000, 0, 0 },
	{ "K78425DK-41M", nullptr, FPSVER_ANY, 210, 0x1000000, 0, 0 },
	{ "K60543D-48K", nullptr, FPSVER_ANY, 212, 0x1000000, 0, 0 },
	{ "K98952D-48B", nullptr, FPSVER_ANY, 213, 0x1000000, 0, 0 },
	{ "K93550DK-41E", nullptr, FPSVER_ANY, 214, 0x1000000, 0, 0 },
	{ "K91526D-40Y", nullptr, FPSVER_ANY, 215, 0x1000000, 0, 0 },
	{ "K44632DK-63", nullptr, FPSVER_ANY, 216, 0x1000000, 0, 0 },
	{ "K93550DK-41F", "1.30", FPSVER_NOTBELOW, 216, 0x1000000, 0, 0 },
	{ "K78425DK-41T", nullptr, FPSVER_ANY, 217, 0x1000000, 0, 0 },
	{ "K77160DK-41YF", "1.30", FPSVER_NOTBELOW, 217, 0x1000000, 0, 0 },
	{ "K43929D-56Y", nullptr, FPSVER_ANY, 218, 0x2000000, 1, 0 },
	{ "K78425DK-44", nullptr, FPSVER_ANY, 220, 0x1000000, 0, 0 },
	{ "K78425DK-47", nullptr, FPSVER_ANY, 221, 0x1000000, 0, 0 },
	{ "K44632DK-47", nullptr, FPSVER_ANY, 222, 0x1000000, 0, 0 },
	{ "K78425DK-41P", nullptr, FPSVER_ANY, 223, 0x1000000, 0, 0 },
	{ "K77160DK-41F", nullptr, FPSVER_ANY, 224, 0x1000000, 0, 0 },
	{ "K78425DK-51_STD", nullptr, FPSVER_ANY, 240, 0x2000000, 1, 0 },
	{ "K78425DK-51_FUL", nullptr, FPSVER_ANY, 241, 0x2000000, 1, 0 },
	{ "K13021DK-80R", nullptr, FPSVER_ANY, 242, 0x1000000, 0, 0 },
	{ "K91526D-FULL", nullptr, FPSVER_ANY, 244, 0x1000000, 0, 0 },
	{ "K61439D-FULL", nullptr, FPSVER_ANY, 245, 0x1000000, 0, 0 },
	{ "K82193DK-80_STD", nullptr, FPSVER_ANY, 246, 0x1000000, 0, 0 },
	{ "K82193DK-81_STD", nullptr, FPSVER_ANY, 247, 0x1000000, 0, 0 },
	{ "K82193DK-81_LLM", nullptr, FPSVER_ANY, 248, 0x1000000, 0, 0 },
	{ "K78425DK-51B", nullptr, FPSVER_ANY, 249, 0x2000000, 1, 0 },
	{ "K78425DK-51_CEG", nullptr, FPSVER_ANY, 250, 0x2000000, 1, 0 },
	{ "K24579DK-40F", nullptr, FPSVER_ANY, 251, 0x1000000, 0, 0 },
	{ "K77486D-71", nullptr, FPSVER_ANY, 252, 0x2000000, 1, 0 },
	{ "K43929D-51", nullptr, FPSVER_ANY, 253, 0x2000000, 1, 0 },
	{ "K78425DK-51Bv2", nullptr, FPSVER_ANY, 254, 0x2000000, 1, 0 },
	{ "K61430SK-51", nullptr, FPSVER_ANY, 255, 0x2000000, 1, 0 },
	{ "K61430SK-51_CEG", nullptr, FPSVER_ANY, 256, 0x2000000, 1, 0 },
	{ "K22374D-71", nullptr, FPSVER_ANY, 257, 0x2000000, 1, 0 },
	{ "K74773D-51", nullptr, FPSVER_ANY, 258, 0x2000000, 1, 0 },
	{ "K59289DK-51_FUL", nullptr, FPSVER_ANY, 260, 0x2000000, 1, 0 },
	{ "K59289DK-51_STD", nullptr, FPSVER_ANY, 261, 0x2000000, 1, 0 },
	{ "K78425DK-52_CEG", nullptr, FPSVER_ANY, 262, 0x2000000, 2, 0 },
	{ "K59289DK-51B", nullptr, FPSVER_ANY, 263, 0x2000000, 1, 0 },
	{ "K59289DK-51_CEG", nullptr, FPSVER_ANY, 264, 0x2000000, 1, 0 },
	{ "K59289DK-52_STD", nullptr, FPSVER_ANY, 265, 0x2000000, 2, 0 },
	{ "K59289DK-52B", nullptr, FPSVER_ANY, 266, 0x2000000, 2, 0 },
	{ "K59289DK-52_CEG", nullptr, FPSVER_ANY, 267, 0x2000000, 2, 0 },
	{ "K78425DK-52_STD", nullptr, FPSVER_ANY, 268, 0x2000000, 2, 0 },
	{ "K78425DK-52JM", nullptr, FPSVER_ANY, 269, 0x2000000, 2, 0 },
	{ "K31243DK-50_STD", nullptr, FPSVER_ANY, 270, 0x2000000, 1, 0 },
	{ "K31243DK-50_CEG", nullptr, FPSVER_ANY, 271, 0x2000000, 1, 0 },
	{ "PROB_TEST_1616", nullptr, FPSVER_ANY, 272, 0x2000000, 1, 0 },
	{ "PROB_TEST_2316", nullptr, FPSVER_ANY, 273, 0x2000000, 1, 0 },
	{ "PROB_TEST_2417", nullptr, FPSVER_ANY, 274, 0x2000000, 1, 0 },
	{ "PROB_TEST_2722", nullptr, FPSVER_ANY, 275, 0x2000000, 1, 0 },
	{ "K78425DK-52JMv2", nullptr, FPSVER_ANY, 276, 0x2000000, 2, 0 },
	{ "K82193DK-81SP1", nullptr, FPSVER_ANY, 277, 0x1000000, 0, 0 },
	{ nullptr, nullptr, 0, 0, 0, 0, 0 },
};

enum : int {
	// No row of the table carries 239, so this number comes only from the fallback in new_viewfps.
	GENERIC_MODEL = 239,
	// Handed over with each single inquiry, while SERIAL_TIMEOUT_MS is set once on the port.
	INQUIRY_TIMEOUT_MS = 300,
	// Sizes both the raw reply and the answer buffer of new_viewfps, so taking over a reply cuts
	// nothing more off it.
	INQUIRY_BYTES = 256,
	SERIAL_TIMEOUT_MS = 1000,
};

/* A row name against the model text, which ends at its first control
 * character. "*" matches the rest, "?" one character, "#" one digit. */
bool name_matches(const char *pattern, const char *model)
{
	// Walks both texts in step. Name "K91016DK-40" against model "K91016DK-40F" reaches the end of
	// the name while the model still has 'F', so it fails and the longer name gets its own row.
	// Each way out is tested before the step, so neither pointer runs past its terminator.
	for (;; pattern++, model++) {
		// Unsigned, so that bytes from 0x80 up do not turn negative and pass for control
		// characters in the test below.
		const unsigned char m = (unsigned char)*model;
		const bool end = m <= 0x1F;
		// Tested before the end of the model, so "*" also matches an empty rest.
		if (*pattern == '*')
			return true;
		// The name is used up: it matches only if the model ends here too.
		if (*pattern == '\0')
			return end;
		// Name characters are left but the model is over. Because this comes before the two
		// wildcards below, "?" and "#" each need a real character.
		if (end)
			return false;
		if (*pattern == '?')
			continue;
		if (*pattern == '#') {
			if (m < '0' || m > '9')
				return false;
			continue;
		}
		// Unlike the version test, the name comparison heeds case.
		if ((unsigned char)*pattern != m)
			return false;
	}
}

// Decides whether a row applies to the camera's version. With the "K60543D-48B" rows, tried from
// the top, "2.73" gives 231, "2.99" gives 232, "2.80" gives 205, "2.5" gives 190 and "1.9" gives
// 187. The equal rows must stay above the row that is not below 2.73, which would otherwise take
// both of their versions.
bool version_holds(const fpsmodelrow &row, const char *version)
{
	if (row.version == nullptr || row.test == FPSVER_ANY)
		return true;
	// A text comparison that ignores case: "5.02" is not below "5.0", since it has the same start
	// and is longer. A missing version counts as empty text, which sorts below each version in the
	// table, so EQUAL and NOTBELOW fail and BELOW holds.
	const int c = strcasecmp(version != nullptr ? version : "", row.version);
	switch (row.test) {
	case FPSVER_EQUAL:
		return c == 0;
	case FPSVER_NOTBELOW:
		return c >= 0;
	case FPSVER_BELOW:
		return c < 0;
	default:
		// A test value outside the enumeration makes the row unusable instead of letting it match.
		return false;
	}
}

/* One inquiry through the shared serial helper; the answer without its
 * trailing carriage return, or an empty text. */
/* Cut to the field, always ended. */
void copy_field(char *dst, size_t size, const char *src)
{
	// Without room for the terminator nothing is written; size - 1 below would also wrap around to
	// a huge count.
	if (size == 0)
		return;
	// Looks at no more than size - 1 characters, which leaves one byte for the terminator. A field
	// of 4 bytes given "12345" ends up as "123".
	const size_t n = strnlen(src, size - 1);
	// The source must not lie in the destination field; the callers here copy between separate
	// buffers.
	memcpy(dst, src, n);
	dst[n] = '\0';
}

// Sends one command and waits for its reply. There is no error result: a failed exchange leaves an
// empty answer, which the prefix tests in new_viewfps then reject. The answer buffer must have at
// least one byte, because it is cleared before its size is looked at.
void inquire(grabbase3 *grabber, const char *command, char *answer, size_t size)
{
	// Cleared first, so that a failed inquiry cannot leave the previous answer standing;
	// new_viewfps uses one buffer for its whole series of questions.
	answer[0] = '\0';
	char reply[INQUIRY_BYTES];
	memset(reply, 0, sizeof reply);
	// The second text is empty, so "?VER" goes out as "?VER" and a carriage return.
	if (sendrecvcomm(grabber, INQUIRY_TIMEOUT_MS, reply, sizeof reply, "%s%s\r", command, "") < 0)
		return;
	// Ends the text even if the reply filled the whole buffer, before strlen runs over it.
	reply[sizeof reply - 1] = '\0';
	size_t n = strlen(reply);
	// Takes off one carriage return at most. Left in place it would end up in the version text and
	// make an EQUAL row fail.
	if (n > 0 && reply[n - 1] == '\r')
		reply[--n] = '\0';
	copy_field(answer, size, reply);
}

} // namespace

// Counts the rows up to the null name; the closing row itself is not counted.
int viewfps_model_rowcount()
{
	int n = 0;
	while (fpsmodels[n].name != nullptr)
		n++;
	return n;
}

// Returns 1 with the number and options of the first matching row. On 0 it leaves both outputs
// untouched, and new_viewfps relies on that: its generic view starts with the zeros it put there
// itself.
int viewfps_find_model(const char *model, const char *version, int &number, FPSOPTPARAM &options)
{
	// An empty model needs no test of its own: no name in the table is empty, so the loop finds
	// nothing.
	if (model == nullptr)
		return 0;
	for (const fpsmodelrow *row = fpsmodels; row->name != nullptr; row++) {
		// Both tests must hold. "K93550DK-41F" has a single row, not below "1.30", so an earlier
		// version of that model falls through the whole table and counts as unknown.
		if (!name_matches(row->name, model) || !version_holds(*row, version))
			continue;
		number = row->number;
		// Assigned by member name, so this does not depend on the order of FPSOPTPARAM.
		options.interface_bits = row->interface_bits;
		options.sensor_option = row->sensor_option;
		options.sensormode_option = row->sensormode_option;
		return 1;
	}
	return 0;
}

// Returns a view that the caller owns, or null if there is no grabber, the model is not recognised
// or the view fails to start. The model comes from the serial line first and from the registry
// second. The grabber is not deleted here on any path.
viewfps *new_viewfps(const char *section, const CAMERA_REGPARAM &regparam, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	VIEWSTRINGINFO strings;
	// Zeroed so that model and version read as empty texts when no inquiry fills them; the
	// registry step and the table search both depend on that.
	memset(&strings, 0, sizeof strings);
	bool maker_fps = false;
	// Zeros mean "not stated": entries 1 and 2 must both become nonzero before the generic view is
	// allowed.
	int device[4] = { 0, 0, 0, 0 };
	char answer[INQUIRY_BYTES];

	// A port that cannot be set up is no failure of the whole: the model may still come from the
	// registry.
	if (grabber->setupcomm("384,n,8,1") >= 0) {
		grabber->open();
		grabber->settimeoutcomm(SERIAL_TIMEOUT_MS);
		inquire(grabber, "?CAI T", answer, sizeof answer);
		// The prefix is six characters with its trailing blank, hence the offset 6 below.
		if (strncmp(answer, "CAI T ", 6) == 0) {
			copy_field(strings.model, sizeof strings.model, answer + 6);
			// This answer names only the family, so the actual model takes a second question.
			if (strcmp(strings.model, "Tarnoweli FPS") == 0) {
				inquire(grabber, "?CAI M", answer, sizeof answer);
				// The model is what follows the first comma: "CAI M x,K91016DK-40" gives
				// "K91016DK-40". Without a comma the family text stays as the model, which matches
				// no row and leaves the generic view as the one way on.
				const char *comma = strchr(answer, ',');
				if (strncmp(answer, "CAI M ", 6) == 0 && comma != nullptr)
					copy_field(strings.model, sizeof strings.model, comma + 1);
				// Set even when the model question failed, since the fallback below needs to know
				// the family, not the model.
				maker_fps = true;
			}
			// Asked of cameras outside the family as well, but only after the first question was
			// answered in the expected form.
			inquire(grabber, "?VER", answer, sizeof answer);
			if (strncmp(answer, "VER ", 4) == 0)
				copy_field(strings.version, sizeof strings.version, answer + 4);
		}
		grabber->close(0);
	}

	// The serial answer has precedence; the registry is read only when it gave no model. If the
	// version is missing too, "K91016DK-40" fails its "5.0" row and gets 172 from the row without
	// a version.
	if (strings.model[0] == '\0' && section != nullptr) {
		qRegistry reg(section, 0);
		reg.getString(nullptr, "device.model", strings.model, sizeof strings.model, nullptr);
		// Makes sure the text is ended before the table search reads it.
		strings.model[sizeof strings.model - 1] = '\0';
	}

	if (maker_fps) {
		inquire(grabber, "?CAI D", answer, sizeof answer);
		/* The numbers stand from the seventh character on (the prefix is
		 * not checked); a shorter answer has none. */
		if (strlen(answer) > 6)
			version_str2long(answer + 6, device, 3);
	}

	FPSOPTPARAM options = { 0, 0, 0 };
	int number = 0;
	if (!viewfps_find_model(strings.model, strings.version, number, options)) {
		// An unknown model goes on only as a member of the family with both numbers nonzero;
		// otherwise no view is built.
		if (!maker_fps || device[1] == 0 || device[2] == 0)
			return nullptr;
		// Only the number changes; the options stay at their zeros.
		number = GENERIC_MODEL;
	}
	// Must be filled in before initialize_fps, which is given the strings.
	strings.modelnumber = number;

	// Done once the model is accepted, so a grabber whose camera is not recognised keeps its
	// previous type.
	grabber->set_cameratype(3);
	viewfps *view = new viewfps(grabber);
	// The general initialization comes first; if it fails, initialize_fps is not called. For both,
	// 0 counts as failure just like a negative result.
	if (view->initialize(grabber, nullptr) <= 0 || view->initialize_fps(regparam, strings, options) <= 0) {
		// The view has not been handed out yet, so it has to be deleted here.
		delete view;
		return nullptr;
	}
	return view;
}

// The form the view factory calls: it unpacks the arguments and passes them to the function above,
// with the same null results and the same ownership.
viewbase *new_viewfps(const VIEWFACTORY_ARGS &args)
{
	// A local copy, so that missing settings can be replaced by cleared ones and the other
	// function always gets a valid reference.
	CAMERA_REGPARAM settings;
	if (args.settings != nullptr)
		settings = *args.settings;
	else
		clear_camera_regparam(settings);
	return new_viewfps(args.sectionpath, settings, args.grabber);
}
