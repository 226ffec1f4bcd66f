/*
 * Model identification: the table from the camera's model text (its reply
 * to "CAI T") and firmware version text (its reply to "VER") to the model
 * code and the view flags word, tried row by row, and the version
 * comparison every version condition of the command layer uses.
 *
 * The patterns follow the module core's model rule ('*' ends the match, '?'
 * any one character, '#' a digit, the pattern's end needs the model text
 * to end there); versions compare as texts without regard to case, so
 * "1.1" sorts above "1.03.60".
 */
#include "TAVOCMD.h"

#include <ctype.h>

#include "qThread_querycamera.h"

namespace {

// How a row's version is compared with the camera's. Rows without a version carry 0, the same
// number as TAVO_VERSION_EQUAL; this does no harm, because version_holds looks for the null
// version before it looks at the kind.
enum : int32_t
{
	TAVO_VERSION_ATLEAST = 1,
	TAVO_VERSION_BELOW = -2,
	TAVO_VERSION_EQUAL = 0,
};

// One row of the table. The first row whose pattern and version condition both hold decides, so
// rows for the same pattern work as a chain. For "K30910-22C", version "4.1" takes the "4.0" row,
// "2.6" fails there and takes the "2.5" row, and "2.4" ends at the row without a version. With the
// "2.5" row first, "4.1" would stop there and get the wrong flags.
struct tavo_modelinfo
{
	// Null only in the closing row, where the search stops. A pattern without '*' takes no longer
	// text, which is why "K30910-10C" and "K30910-10C-50" each have a row.
	const char *pattern;
	// A failed condition only passes over this row. "K30910-10D" at version "0.3" takes the
	// "K30910-10*" row, but at "0.5" no row is left for it and the model stays unknown.
	const char *version; // null: no version condition
	int32_t comparison;  // TAVO_VERSION_*; any other kind never matches
	// A row with code 0 still counts as found. It also keeps a text away from a later general row:
	// "K1946-95" stops at "K1946-9?*" with 0 instead of reaching "K1946*" with 25.
	CAMERAMODEL code;    // 0: a known text without a supported model
	// A sum of single bits written in decimal: 1811939328 is 1073741824 + 536870912 + 134217728 +
	// 67108864. The flags belong to the row and cannot be derived from the code, as code 99 comes
	// with several different values.
	int32_t viewflags;
};

/* In order: a specific pattern stands before the general one that would also take it. */
const tavo_modelinfo tavo_modelinfos[] = {
	{"K2827-10-12NRK", nullptr, 0, 36, 0}, // 1
	{"K2827*", nullptr, 0, 35, 0}, // 2
	{"K1369-01*", nullptr, 0, 52, 0}, // 3
	{"K1369-02*", nullptr, 0, 53, 0}, // 4
	{"K1369-03*", nullptr, 0, 54, 536870912}, // 5
	{"K1369-11*", nullptr, 0, 55, 0}, // 6
	{"K1369-12*", nullptr, 0, 56, 0}, // 7
	{"K1369-13*", "2.0", TAVO_VERSION_ATLEAST, 58, 1811939328}, // 8
	{"K1369-13*", nullptr, 0, 57, 1275068416}, // 9
	{"K1369-14S", nullptr, 0, 60, 1275068416}, // 10
	{"K1369-14*", nullptr, 0, 59, 1811939328}, // 11
	{"K1369-15S", nullptr, 0, 61, 1811939328}, // 12
	{"K1369-16*", nullptr, 0, 62, 1275068416}, // 13
	{"K1369-17*", nullptr, 0, 60, 1275068416}, // 14
	{"K1369-23*", nullptr, 0, 63, 1275068416}, // 15
	{"K1369-50*", nullptr, 0, 64, 0}, // 16
	{"K1369-51*", nullptr, 0, 65, 1610612736}, // 17
	{"K1369-52*", nullptr, 0, 65, 536870912}, // 18
	{"K1369-53*", nullptr, 0, 59, 1811939328}, // 19
	{"K1369-54", nullptr, 0, 66, 1140850688}, // 20
	{"K1369-90*", nullptr, 0, 67, 0}, // 21
	{"K4199-98-26KW2-07U796", nullptr, 0, 21, 33554432}, // 22
	{"K4199-98-24KAS2-07U796", nullptr, 0, 21, 33554432}, // 23
	{"K4199-98-2?KA2*", nullptr, 0, 14, 33554432}, // 24
	{"K4199-98-2?KW2*", nullptr, 0, 15, 33554432}, // 25
	{"K4199-98-2?LA2*", nullptr, 0, 16, 33554432}, // 26
	{"K4199-98-2?LW2*", nullptr, 0, 17, 33554432}, // 27
	{"K4199-98-2?KA*", nullptr, 0, 10, 33554432}, // 28
	{"K4199-98-2?KW*", nullptr, 0, 11, 33554432}, // 29
	{"K4199-98-2?LA*", nullptr, 0, 12, 33554432}, // 30
	{"K4199-98-2?LW*", nullptr, 0, 13, 33554432}, // 31
	{"K4199-98-2?JA*", nullptr, 0, 10, 33554432}, // 32
	{"K4199-64-2?W*", nullptr, 0, 11, 33554432}, // 33
	{"K1946-20-2#WDS", nullptr, 0, 30, 33554432}, // 34
	{"K1946-22-26WDS", nullptr, 0, 31, 33554432}, // 35
	{"K1946-22-46F*", nullptr, 0, 10, 33554432}, // 36
	{"K1946-51-24WDS-08Z058", nullptr, 0, 30, 33554432}, // 37
	{"K1946-51-26WDS-08Z058", nullptr, 0, 30, 33554432}, // 38
	{"K1946-52-??WDS*", nullptr, 0, 11, 33554432}, // 39
	{"K1946-52-??DS*", nullptr, 0, 28, 33554432}, // 40
	{"K1946-52-??WD*", nullptr, 0, 29, 33554432}, // 41
	{"K4199-98XAF*", nullptr, 0, 22, 33554432}, // 42
	{"K4199-98XAR*", nullptr, 0, 23, 33554432}, // 43
	{"K4199-98XAS*", nullptr, 0, 24, 33554432}, // 44
	{"K4199-98HR*", nullptr, 0, 20, 0}, // 45
	{"K1946-41S-026515", nullptr, 0, 20, 0}, // 46
	{"K1946-41S-05R036", nullptr, 0, 20, 0}, // 47
	{"K1946-41SF-08Z050", nullptr, 0, 20, 0}, // 48
	{"K1946-41SF-09C355", nullptr, 0, 20, 0}, // 49
	{"K1946-8?*", nullptr, 0, 26, 0}, // 50
	{"K3355-80*", nullptr, 0, 26, 0}, // 51
	{"Universal", nullptr, 0, 27, 0}, // 52
	{"K1946-20S-02A329", nullptr, 0, 27, 0}, // 53
	{"K1946-9?*", nullptr, 0, 0, 0}, // 54
	{"K8125-1?*", nullptr, 0, 0, 0}, // 55
	{"K1946*", nullptr, 0, 25, 0}, // 56
	{"K8125-TDI*", nullptr, 0, 32, 1}, // 57
	{"K8125-2?*", nullptr, 0, 32, 0}, // 58
	{"K8125-4?*", nullptr, 0, 33, 0}, // 59
	{"K8125-5?*", nullptr, 0, 34, 0}, // 60
	{"K8750-10", nullptr, 0, 38, 0}, // 61
	{"K8750-20", nullptr, 0, 39, 0}, // 62
	{"K8750-30N", nullptr, 0, 40, 67108864}, // 63
	{"K8750-30", nullptr, 0, 40, 67108864}, // 64
	{"K5006-*", nullptr, 0, 37, 536870912}, // 65
	{"K4199-95-??HR*", "1.03.60", TAVO_VERSION_ATLEAST, 6, 1073741824}, // 66
	{"K4199-95-??HR*", nullptr, 0, 6, 0}, // 67
	{"K4199-59-??HR*", nullptr, 0, 6, 0}, // 68
	{"K4199-51-??HR*", nullptr, 0, 6, 0}, // 69
	{"K4199-55-??HR*", nullptr, 0, 6, 0}, // 70
	{"K4199-95-??E03", nullptr, 0, 5, 0}, // 71
	{"K4199-95-??ERSP1", nullptr, 0, 8, 0}, // 72
	{"K4199-95-??ER*", "1.2E", TAVO_VERSION_ATLEAST, 4, 536870912}, // 73
	{"K4199-95-??ER*", nullptr, 0, 4, 0}, // 74
	{"K4199-55-??ER*", nullptr, 0, 4, 0}, // 75
	{"K4199-57-??ER*", nullptr, 0, 4, 0}, // 76
	{"K4199-95-??NRK*", nullptr, 0, 3, 0}, // 77
	{"K4199-95-??NR*", "1.1c", TAVO_VERSION_EQUAL, 2, 2}, // 78
	{"K4199-95-??NR*", nullptr, 0, 2, 0}, // 79
	{"K4199-51-??NR*", nullptr, 0, 2, 0}, // 80
	{"K4199-57-??NR*", nullptr, 0, 2, 0}, // 81
	{"K4199-95-1?SC", nullptr, 0, 2, 0}, // 82
	{"K4199-95", nullptr, 0, 1, 0}, // 83
	{"K4199-98ER*", nullptr, 0, 18, 0}, // 84
	{"K4199-98EW*", nullptr, 0, 19, 0}, // 85
	{"K4199-98-??ER*", nullptr, 0, 18, 536870912}, // 86
	{"K4199-98-??EW*", nullptr, 0, 19, 0}, // 87
	{"K4199-98*", nullptr, 0, 9, 0}, // 88
	{"K5101-00C", nullptr, 0, 43, 0}, // 89
	{"K5101-53-15C", nullptr, 0, 44, 0}, // 90
	{"K5101-50C*", nullptr, 0, 45, 0}, // 91
	{"K5101-16C*", nullptr, 0, 46, 0}, // 92
	{"K5101-01*", nullptr, 0, 42, 0}, // 93
	{"K5101-05C-forYQJ", nullptr, 0, 47, 0}, // 94
	{"K5101*", nullptr, 0, 41, 0}, // 95
	{"K2506*", nullptr, 0, 41, 0}, // 96
	{"K1898-0586*", nullptr, 0, 50, 0}, // 97
	{"K1898S-026924", nullptr, 0, 49, 0}, // 98
	{"K1898-53C*", nullptr, 0, 51, 0}, // 99
	{"K1898-55*", "1.4", TAVO_VERSION_ATLEAST, 49, 67108864}, // 100
	{"K1898*", nullptr, 0, 49, 536870912}, // 101
	{"K8891-*", nullptr, 0, 68, 0}, // 102
	{"K7629-501", nullptr, 0, 70, 0}, // 103
	{"K7629-502", nullptr, 0, 73, 0}, // 104
	{"K7629-506", nullptr, 0, 71, 0}, // 105
	{"K7629-511", nullptr, 0, 73, 1073741824}, // 106
	{"K7629-512", nullptr, 0, 73, 1073741824}, // 107
	{"K7629-5##", nullptr, 0, 0, 268435456}, // 108
	{"K7629-2##*", nullptr, 0, 72, 0}, // 109
	{"K7629-1##*", nullptr, 0, 71, 0}, // 110
	{"K7629-0##", nullptr, 0, 70, 0}, // 111
	{"K7003-006", nullptr, 0, 69, 0}, // 112
	{"K7003-007", nullptr, 0, 69, 0}, // 113
	{"BOARD01", nullptr, 0, 74, 0}, // 114
	{"BOARD02", nullptr, 0, 75, 0}, // 115
	{"K7495-900", nullptr, 0, 77, 0}, // 116
	{"K7495-*", nullptr, 0, 76, 0}, // 117
	{"K2043-90S", nullptr, 0, 76, 0}, // 118
	{"K4957-69", nullptr, 0, 78, 1140850688}, // 119
	{"K4957-7A", nullptr, 0, 78, 1140883456}, // 120
	{"K60487-34HS", nullptr, 0, 110, 67108864}, // 121
	{"K60487-34WS", nullptr, 0, 109, 1140850688}, // 122
	{"K60487-34*", nullptr, 0, 109, 67108864}, // 123
	{"K43896-11", "0.3", TAVO_VERSION_BELOW, 111, 67108864}, // 124
	{"K43896-11", "0.3", TAVO_VERSION_ATLEAST, 112, 201326592}, // 125
	{"K43896-51", nullptr, 0, 113, 67108864}, // 126
	{"K50289-504", nullptr, 0, 80, 1090519040}, // 127
	{"K50289-507", nullptr, 0, 80, 1090519040}, // 128
	{"K50289-509", nullptr, 0, 80, 1090519040}, // 129
	{"K50289-510", nullptr, 0, 82, 1090519040}, // 130
	{"K50289-512", nullptr, 0, 80, 1098907648}, // 131
	{"K50289-513", nullptr, 0, 80, 1098907648}, // 132
	{"K50289-514", nullptr, 0, 82, 1090519040}, // 133
	{"K50289-515", nullptr, 0, 83, 1098907648}, // 134
	{"K50289-518", nullptr, 0, 84, 1090519040}, // 135
	{"K50289-520", nullptr, 0, 85, 0}, // 136
	{"K50289-501", nullptr, 0, 79, 0}, // 137
	{"K50289-201", nullptr, 0, 79, 0}, // 138
	{"K50289-201S", nullptr, 0, 79, 0}, // 139
	{"K50289-401", "0.90", TAVO_VERSION_EQUAL, 89, 1090519040}, // 140
	{"K50289-401", "0.90a", TAVO_VERSION_EQUAL, 89, 1090519040}, // 141
	{"K50289-401", nullptr, 0, 88, 41943040}, // 142
	{"K50289-506", "1.1", TAVO_VERSION_BELOW, 81, 1090519040}, // 143
	{"K50289-506", "1.1", TAVO_VERSION_ATLEAST, 90, 1090519040}, // 144
	{"K50289-701A", nullptr, 0, 91, 0}, // 145
	{"K50289-701B", nullptr, 0, 91, 0}, // 146
	{"K50289-701B#2", nullptr, 0, 91, 0}, // 147
	{"K50289-701", nullptr, 0, 91, 0}, // 148
	{"K50289-801", nullptr, 0, 92, 41943040}, // 149
	{"K50289-516", nullptr, 0, 90, 1073741824}, // 150
	{"K50289-527", nullptr, 0, 86, 41943040}, // 151
	{"K50289-528", nullptr, 0, 87, 67108864}, // 152
	{"K50289-A01", nullptr, 0, 93, 1073741824}, // 153
	{"K50289-C01", nullptr, 0, 94, 1175486464}, // 154
	{"K17021ProtoType", nullptr, 0, 96, 1073741824}, // 155
	{"K30910-10*", "0.4", TAVO_VERSION_BELOW, 97, 1140850688}, // 156
	{"K30910-10C", nullptr, 0, 97, 67108864}, // 157
	{"K30910-10C-50", nullptr, 0, 97, 67108864}, // 158
	{"K30910-22C-52", nullptr, 0, 99, 201326592}, // 159
	{"K30910-22C-54", nullptr, 0, 99, 201326592}, // 160
	{"K30910-22C-55", nullptr, 0, 99, 201326592}, // 161
	{"K30910-22C-58", nullptr, 0, 101, 202375168}, // 162
	{"K30910-22C-60", nullptr, 0, 99, 202375168}, // 163
	{"K30910-22C-62", nullptr, 0, 99, 202375168}, // 164
	{"K30910-22C-63", nullptr, 0, 102, 202375168}, // 165
	{"K30910-22C02", nullptr, 0, 99, 202375168}, // 166
	{"K30910-22C", "4.0", TAVO_VERSION_ATLEAST, 99, 739246080}, // 167
	{"K30910-22C", "2.5", TAVO_VERSION_ATLEAST, 99, 202375168}, // 168
	{"K30910-22C", nullptr, 0, 99, 201326592}, // 169
	{"K30910-33*", nullptr, 0, 103, 2097152}, // 170
	{"K30910-34C-01", nullptr, 0, 108, 0}, // 171
	{"K30910-34*", "0.12", TAVO_VERSION_ATLEAST, 105, 0}, // 172
	{"K30910-34*", nullptr, 0, 104, 0}, // 173
	{"K30910QX1*", nullptr, 0, 106, 0}, // 174
	{"K22075-01CD", nullptr, 0, 114, 201326592}, // 175
	{"K72455-01", nullptr, 0, 99, 202375168}, // 176
	{"K17816-20C-60", nullptr, 0, 116, 202113024}, // 177
	{"K17816-*", "4.02", TAVO_VERSION_ATLEAST, 115, 202113024}, // 178
	{"K17816-*", nullptr, 0, 115, 201850880}, // 179
	{"K24085-50E-50", nullptr, 0, 132, 67108864}, // 180
	{"K24085-51E-51", nullptr, 0, 133, 75497472}, // 181
	{"K53110-10E01", nullptr, 0, 134, 67141632}, // 182
	{"K53110-10E", "2.00", TAVO_VERSION_ATLEAST, 134, 67141632}, // 183
	{"K53110-10E", nullptr, 0, 134, 67108864}, // 184
	{"K78561-01JQ22427", nullptr, 0, 118, 67239936}, // 185
	{"K78561-01", nullptr, 0, 119, 67305472}, // 186
	{"K45272-01", nullptr, 0, 120, 67108864}, // 187
	{"K23343-02", nullptr, 0, 120, 67108864}, // 188
	{"K41876-01", nullptr, 0, 122, 1140850688}, // 189
	{"16V_ODUDUD", nullptr, 0, 107, 0}, // 190
	{"K50289JIG", nullptr, 0, 95, 4194304}, // 191
	{"K92531-JIG01", nullptr, 0, 117, 4210688}, // 192
	{"V91611-DEMO-UNIT", nullptr, 0, 121, 0}, // 193
	{nullptr, nullptr, 0, 0, 0},
};

// Tells whether the camera's version text meets the row's condition. A null or empty version text
// sorts below every version in the table, so it meets the BELOW rows and fails the ATLEAST and
// EQUAL ones.
bool version_holds(const char *given, const tavo_modelinfo &row)
{
	if (!row.version)
		return true;
	const int c = tavo_versioncompare(given, row.version);
	switch (row.comparison) {
	case TAVO_VERSION_ATLEAST:
		// The named version itself counts, and so does any longer text that begins with it: "1.4"
		// and "1.4a" both meet "1.4".
		return c >= 0;
	case TAVO_VERSION_BELOW:
		// Strictly below, so paired rows leave no gap and no overlap: for "K43896-11", version
		// "0.3" goes to the ATLEAST row and "0.2" to this kind.
		return c < 0;
	case TAVO_VERSION_EQUAL:
		// The whole text must agree, apart from case. That is why "0.90" and "0.90a" have separate
		// rows for "K50289-401", while "0.90b" falls through to the row without a version.
		return c == 0;
	default:
		return false;
	}
}

} // namespace

// Compares character by character and answers negative, 0 or positive, like strcmp. Numbers are
// not read as numbers: "10.0" sorts below "2.5" because '1' comes before '2'. Keep this in mind
// when choosing the version of a new row.
int tavo_versioncompare(const char *a, const char *b)
{
	// Null reads as an empty text. The bytes are taken as unsigned because tolower is undefined
	// for negative values other than EOF, which a plain char above 127 could give.
	const unsigned char *p = (const unsigned char *)(a ? a : "");
	const unsigned char *q = (const unsigned char *)(b ? b : "");
	for (;; ++p, ++q) {
		const int x = tolower(*p), y = tolower(*q);
		// Stops at the first difference or at the common end, where x - y is 0. If one text ends
		// earlier, its terminator is the difference, so neither pointer runs past its end: "1.1"
		// against "1.1a" gives 0 - 97, and the shorter text sorts first.
		if (x != y || x == 0)
			return x - y;
	}
}

// Looks up the model code and view flags for a camera's texts. Answers 1 when a row matched, even
// one with code 0, so a caller has to check the code as well as the answer to know that the model
// is supported.
int get_tavotype(const char *model, const char *version, CAMERAMODEL &code, int &viewflags)
{
	// Only the model text is required; a null version is handled by the comparison.
	if (!model)
		return 0;
	// Ends at the row with the null pattern. A new row must stand before it, and before any more
	// general pattern that would take the same text.
	for (const tavo_modelinfo *row = tavo_modelinfos; row->pattern; ++row) {
		// Both conditions must hold. When the pattern fits but the version does not, the search
		// goes on, so "K1369-13*" with version "1.9" passes the "2.0" row with code 58 and takes
		// the next one with 57.
		if (!qThread_querycamera::is_camera_model(model, row->pattern) || !version_holds(version, *row))
			continue;
		// Both outputs are written only here, from the same row. Without a match they keep what
		// the caller put in them.
		code = row->code;
		viewflags = row->viewflags;
		return 1;
	}
	return 0;
}
