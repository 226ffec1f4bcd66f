// Initialisation options, argument text and the GUID gate.
#include "zeloinitoption.h"

#include <ctype.h>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "qArgumentA.h"
#include "zeloinitguid.h"

// Holds what the module is told at initialisation in one global object. Two entry points fill it:
// setinitoption reads a binary block with an array of option words, and setargA reads a line of
// named items. Both pass a GUID on to update_by_guid, whose apply_guid looks it up in guidtable
// and sets oemmode and guidflags. In the block form the GUID is applied before the words are
// scanned, because one of the words counts only under a certain oemmode bit.
ZELOINITOPTION g_zeloinitoption;
int g_minimum_support_apiver = 305;

namespace {

// The part of ZELOAPI_INIT the module reads, at its public offsets.
struct initview {
	// Four 4-byte words end at offset 16 and two 8-byte pointers at 32, the size asserted below.
	int32_t size;
	int32_t iDeviceCount;
	int32_t reserved;
	int32_t initoptionbytes;
	const int32_t *initoption;
	const void *guid;
};
static_assert(sizeof(initview) == 32, "ZELOAPI_INIT layout of the 64-bit build");

// The index of the repeated word is added: the words 0x1, 0x10001, 0x400 fail at index 2 with
// 0xA401C002.
const int32_t kCollision = (int32_t)0xA401C000u;

bool is_decimal(const char *s)
{
	if (*s == '\0')
		return false;
	for (; *s != '\0'; s++) {
		if (!isdigit((unsigned char)*s))
			return false;
	}
	return true;
}

} // namespace

ZELOINITOPTION::ZELOINITOPTION()
	: apiver(0), multiview(0), grabdisk(nullptr), oemmode(0), guidflags(0), grabberword(0), m_options(nullptr),
	  m_optioncount(0)
{
	memset(regpath, 0, sizeof regpath);
}

ZELOINITOPTION::~ZELOINITOPTION()
{
	delete[] m_options;
}

void ZELOINITOPTION::set_regpath(const char *path)
{
	// A path that does not fit is refused as a whole: the module must not
	// open a registry named by a cut path.
	if (path == nullptr || strlen(path) > ZELOINITOPTION_MAXPATH) {
		regpath[0] = '\0';
		return;
	}
	strcpy(regpath, path);
}

void ZELOINITOPTION::keep_options(const int32_t *words, int count)
{
	delete[] m_options;
	m_options = nullptr;
	m_optioncount = 0;
	if (words == nullptr || count <= 0)
		return;
	// One word more than count, for the closing 0. When memory runs out the object holds no
	// options, yet setinitoption still scans the application's own array.
	m_options = new (std::nothrow) int32_t[count + 1];
	if (m_options == nullptr)
		return;
	memcpy(m_options, words, sizeof(int32_t) * count);
	m_options[count] = 0;
	m_optioncount = count;
}

int ZELOINITOPTION::setinitoption(const char *path, const void *init, int &word)
{
	const initview *iv = (const initview *)init;
	int n = iv != nullptr && iv->initoptionbytes > 0 ? iv->initoptionbytes / 4 : 0;
	const int32_t *p = iv != nullptr ? iv->initoption : nullptr;

	// Path, words and GUID are taken before the checks below, so they have changed even when the
	// call answers an error.
	set_regpath(path);
	keep_options(p, n);
	if (iv != nullptr && iv->guid != nullptr)
		update_by_guid(iv->guid);

	if (n > 0 && p == nullptr)
		return (int32_t)0xA4010004u;
	// Fewer than 4 bytes also count as no words: 3 / 4 is 0, and a pointer beside it is refused.
	if (n == 0 && p != nullptr)
		return (int32_t)0xA4010003u;
	word = 0;
	if (n <= 0 || p == nullptr) {
		apiver = 400;
		grabberword = 0;
		return 1;
	}

	bool seen_apiver = false, seen_multiview = false;
	uint32_t mv = 0;
	for (int i = 0; i < n; i++) {
		int32_t w = p[i];
		switch (w) {
		case 0x1:
		case 0x400:
			if (seen_apiver)
				return kCollision + i;
			seen_apiver = true;
			break;
		case 0x10010:
			if (!(oemmode & 0x40))
				break;
			/* fall through */
		case 0x10000:
		case 0x10001:
		case 0x10002:
			if (seen_multiview)
				return kCollision + i;
			seen_multiview = true;
			// 0x10002 leaves 2 and 0x10000 leaves 0; the separate flag lets that 0 still overwrite
			// multiview.
			mv = (uint32_t)w & 0x9F;
			break;
		case 0xFE0000:
		case 0xFE0001:
		case 0xFE0002:
			if (word != 0)
				return kCollision + i;
			word = w;
			break;
		default:
			break;
		}
	}
	// Reached only when no word collided; after a collision apiver, multiview and grabberword keep
	// their former values.
	apiver = 400;
	if (seen_multiview)
		multiview = mv;
	grabberword = word;
	return 1;
}

void ZELOINITOPTION::setargA(const char *text)
{
	// The text form carries no option array: one kept from an earlier block
	// form belongs to that call and is no longer read.
	keep_options(nullptr, 0);
	if (text == nullptr)
		return;
	qArgumentA args;
	args.add_source(text);
	for (int i = 0; i < args.count(); i++) {
		const char *value = args.get(i);
		if (args.is_argname(i, "regpath")) {
			if (value != nullptr)
				set_regpath(value);
		} else if (args.is_argname(i, "guid")) {
			update_by_guid(value != nullptr ? value : "");
		} else if (args.is_argname(i, "apiver")) {
			if (value == nullptr)
				continue;
			// The digit test keeps out text such as 310x, which strtol would read as 310.
			if (strcasecmp(value, "latest") == 0 || strcmp(value, "1") == 0 ||
			    (is_decimal(value) && strtol(value, nullptr, 10) >= 310))
				apiver = 310;
		} else if (args.is_argname(i, "multiview")) {
			// A leading 0 goes to the disabling branch, even for 05. Text that fits neither branch
			// changes nothing.
			if (value == nullptr || *value == '\0' || strcasecmp(value, "enable") == 0 ||
			    strcasecmp(value, "luvari") == 0 || strcasecmp(value, "usb3") == 0 ||
			    (is_decimal(value) && strtol(value, nullptr, 10) > 0 && value[0] != '0'))
				set_enable_multiview(1);
			else if (strcasecmp(value, "disable") == 0 || strcasecmp(value, "off") == 0 || value[0] == '0')
				set_disable_multiview(0x9F);
		} else if (args.is_argname(i, "grabdisk.dll")) {
			if (value != nullptr && strcasecmp(value, "VXQ") == 0)
				grabdisk = "VXQ";
		}
	}
}

void ZELOINITOPTION::apply_guid(const _ZELOINIT_GUID &guid)
{
	for (const ZELOINIT_GUIDROW *row = guidtable; row->guid != nullptr; row++) {
		if (!row->guid->is_equal(&guid))
			continue;
		if (row->apiver_floor > 300)
			apiver = row->apiver_floor;
		guidflags = row->flags;
		int index = row->oemmode_index;
		oemmode = index >= 0 && index < 17 ? _view_oemmodes[index] : 0;
		return;
	}
	// An unknown GUID clears both members but leaves apiver as it was.
	oemmode = 0;
	guidflags = 0;
}

void ZELOINITOPTION::update_by_guid(const char *text)
{
	_ZELOINIT_GUID guid;
	if (text == nullptr || *text == '\0' || !guid.from_text(text)) {
		oemmode = 0;
		guidflags = 0;
		return;
	}
	apply_guid(guid);
}

void ZELOINITOPTION::update_by_guid(const void *bytes)
{
	if (bytes == nullptr) {
		oemmode = 0;
		guidflags = 0;
		return;
	}
	_ZELOINIT_GUID guid;
	// Copied, since the caller's bytes need not be aligned for a uint32_t member.
	memcpy(&guid, bytes, sizeof guid);
	apply_guid(guid);
}

void ZELOINITOPTION::set_enable_multiview(int bits)
{
	multiview |= (uint32_t)bits & 0x9F;
}

void ZELOINITOPTION::set_disable_multiview(int bits)
{
	multiview &= ~((uint32_t)bits & 0x9F);
}

int ZELOINITOPTION::get_minimum_support_apiver(int &out) const
{
	if (apiver > 300)
		out = apiver;
	return apiver;
}
