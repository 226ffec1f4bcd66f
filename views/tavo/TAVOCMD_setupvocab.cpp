/*
 * The shared steps of the per-model setups: "AMD Z" support, the square
 * sensor area, the sensor-kind triple, the 8-pixel sub-array ranges, area
 * presets, the ESC map and emptied slot runs.
 */
#include "TAVOCMD.h"

#include <string.h>

#include "TAVOCMD_setupvocab.h"

using namespace setupvocab;

void TAVO_COMMAND::setup_AMD_Z()
{
	optflags2 |= OPTFLAGS2_SUSPEND_CAPTURE;
	AMD.support("Z");
	AMD.support_AMD_Z();
}

void TAVO_COMMAND::setup_squaresensor(int n, int m)
{
	sensorwidth = sensorheight = n;
	range(SHO, 0, 0, 0, 0);
	range(SVO, 0, 0, 0, 0);
	readonly(SHO);
	readonly(SVO);
	range(SHW, m, sensorwidth, 8, m);
	range(SVW, m, sensorheight, 8, m);
	setup_viewflags("setup_squaresensor");
}

void TAVO_COMMAND::setup_sensorkind(int kind, int hrule, int vrule, const char *smd)
{
	sensorkind = kind;
	horzrule = hrule;
	vertrule = vrule;
	only(SMD, smd);
	SMD.set_value(smd[0]);
}

void TAVO_COMMAND::setup_subarray_horz(int rule)
{
	if (rule == 2 || rule == 5) {
		range(SHO, 0, sensorwidth - 8, 8, 0);
		range(SHW, 8, sensorwidth, 8, sensorwidth);
	} else if (rule == 9) {
		range(SHO, 0, 0, 0, 0);
		range(SHW, sensorwidth, sensorwidth, 0, sensorwidth);
	}
}

void TAVO_COMMAND::setup_subarray_vert(int rule)
{
	if (rule == 2 || rule == 5) {
		range(SVO, 0, sensorheight - 8, 8, 0);
		range(SVW, 8, sensorheight, 8, sensorheight);
	} else if (rule == 9) {
		range(SVO, 0, 0, 0, 0);
		range(SVW, sensorheight, sensorheight, 0, sensorheight);
	}
}

void TAVO_COMMAND::setup_presets(cmd_textlist &list, TAVOCMD_AREAPRESET *&table, int32_t &count,
				 const TAVOCMD_AREAPRESET *presets, int n, const char *valuedefault)
{
	delete[] table;
	table = new TAVOCMD_AREAPRESET[(size_t)n];
	memcpy(table, presets, sizeof(TAVOCMD_AREAPRESET) * (size_t)n);
	count = n;
	// The list and the presets go together: a text's index in the list is its preset's.
	list.reset_support();
	list.support();
	for (int i = 0; i < n; ++i)
		list.append_support_text(presets[i].text, (const char *)nullptr);
	if (valuedefault)
		list.set_defaulttext(valuedefault);
}

void TAVO_COMMAND::setup_escmap(const char *map)
{
	for (int i = 0; i < 8 && map[i]; ++i)
		esc_letters[i] = map[i] == '-' ? 0 : map[i];
}

void TAVO_COMMAND::setup_emptyslots(int first, int last)
{
	for (int i = first; i <= last && i < TAVOCMD_SYNCSLOTCOUNT; ++i)
		this->*tavocmd_syncslots[i].member = nullptr;
}
