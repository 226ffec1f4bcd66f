// The board texts of a record, read once when its channel opens: the
// revisions, the board properties text with its keywords, the firmware
// designs of the library and of the flash, and the bus description.
#include <stdio.h>
#include <string.h>

#include "MyPhoenix.h"
#include "phxlib.h"

namespace {

// A failed read gives 0, which callers cannot tell from a real 0. For dwRevSw it makes
// init_bus_speed take its fixed text instead of asking for the link state.
uint32_t get_word(tHandle h, etParam param)
{
	uint32_t v = 0;
	return phxlib::ParameterGet(h, param, &v) == PHX_OK ? v : 0;
}

// Null when the read fails. The text is not copied, so the result lives no longer than the library
// keeps it, and every caller has to allow for null.
const char *get_text(tHandle h, etParam param)
{
	const char *t = nullptr;
	return phxlib::ParameterGet(h, param, &t) == PHX_OK ? t : nullptr;
}

// Prints hexadecimal digits: 0x10, 2 and 5 give "10.02.05". Hardware and library revisions share
// this form, so is_firmware_update_required can compare them as plain strings.
void format_revision(char *field, size_t size, uint32_t major, uint32_t minor, uint32_t subminor)
{
	snprintf(field, size, "%x.%02x.%02x", major, minor, subminor);
}

// A revision word: major, minor and subminor in bits 16-23, 8-15 and 0-7.
void format_revision_word(char *field, size_t size, uint32_t word)
{
	// 0x00010203 gives "1.02.03"; bits 24-31 are dropped. A word that could not be read is 0 and
	// gives "0.00.00", not an empty text.
	format_revision(field, size, word >> 16 & 0xFF, word >> 8 & 0xFF, word & 0xFF);
}

bool begins(const char *text, const char *part)
{
	return strncmp(text, part, strlen(part)) == 0;
}

} // namespace

void PHX::copy_keyword(const char *text, const char *keyword, char *field, size_t size, char delimiter)
{
	if (!field || size == 0)
		return;
	// Emptied before the search, so a missing keyword or a null text still leaves a terminated
	// field.
	field[0] = 0;
	if (!text || !keyword || !*keyword)
		return;
	const size_t n = strlen(keyword);
	// A match in the middle of a line is passed over and the search resumes one character later:
	// "Name=" inside "Port Name=" does not count, but a later line beginning with "Name=" does.
	for (const char *at = strstr(text, keyword); at; at = strstr(at + 1, keyword)) {
		if (at != text && at[-1] != '\r' && at[-1] != '\n')
			continue;
		const char *value = at + n;
		const char *end = strchr(value, delimiter);
		// Without a delimiter after it, the value runs to the end of the text.
		size_t len = end ? (size_t)(end - value) : strlen(value);
		if (len > size - 1)
			len = size - 1;
		memcpy(field, value, len);
		field[len] = 0;
		return;
	}
}

// The order matters: the two text parsers read more parameters through hCamera, and init_bus_speed
// also decides on dwRevSw and dwHwMajor, so these are set first.
void PHX::init_info(tHandle handle, int board, int channel)
{
	hCamera = handle;
	iBoard = board;
	iChannel = channel;
	dwRevSw = get_word(handle, PHX_REV_SW);
	dwHwMajor = get_word(handle, PHX_REV_HW_MAJOR);
	dwHwMinor = get_word(handle, PHX_REV_HW_MINOR);
	dwHwSubMinor = get_word(handle, PHX_REV_HW_SUBMINOR);
	format_revision(szBoardHwrev, sizeof(szBoardHwrev), dwHwMajor, dwHwMinor, dwHwSubMinor);
	const char *properties = get_text(handle, PHX_BOARD_PROPERTIES);
	// Both parsers look at the last character of the text, so an empty one must not reach them.
	if (properties && *properties) {
		init_board_info(properties);
		init_bus_speed(properties);
	}
}

void PHX::init_board_info(const char *text)
{
	// The text's own last character is taken as its line delimiter: "Model=A\nName=B\n" gives
	// '\n', and the model ends at the first one.
	const char delimiter = text[strlen(text) - 1];
	copy_keyword(text, "Model=", szBoardModel, sizeof(szBoardModel), delimiter);
	copy_keyword(text, "Camera Interface=", szCameraInterface, sizeof(szCameraInterface), delimiter);
	bCameraLink = begins(szCameraInterface, "Camera Link");
	bCoax = begins(szCameraInterface, "CoaXPress");
	copy_keyword(text, "Name=", szBoardName, sizeof(szBoardName), delimiter);
	bPhoenix = begins(szBoardName, "Phoenix");

	format_revision(szBoardSwrev, sizeof(szBoardSwrev), get_word(hCamera, PHX_REV_SW_MAJOR),
			get_word(hCamera, PHX_REV_SW_MINOR), get_word(hCamera, PHX_REV_SW_SUBMINOR));
	format_revision_word(szFlashFwrev, sizeof(szFlashFwrev), get_word(hCamera, PHX_REV_FW_FLASH));
	format_revision_word(szLibFwrev, sizeof(szLibFwrev), get_word(hCamera, PHX_REV_FW_LIB));
	// For these boards the design list, the flash design and the port name are left as they were.
	if (bPhoenix)
		return;

	// Only the first eight designs are kept: the count says how many can
	// be offered by name.
	dwDesignCnt = get_word(hCamera, PHX_FW_NUM_DESIGNS);
	if (dwDesignCnt > 8)
		dwDesignCnt = 8;
	for (uint32_t i = 0; i < dwDesignCnt; i++) {
		// The library counts designs from 1 and the array from 0, so design 3 lands in entry 2.
		// do_update_board adds the same 1 when it programs.
		uint32_t design = i + 1;
		phxlib::ParameterSet(hCamera, PHX_FW_DESIGN_LIB, &design);
		szBoardFwDesignLib[i] = get_text(hCamera, PHX_STR_DESIGN_LIB);
	}
	szBoardFwDesignFlash = get_text(hCamera, PHX_STR_DESIGN_FLASH);
	const char *port = get_text(hCamera, PHX_COMMS_PORT_NAME);
	snprintf(szBoardPortname, sizeof(szBoardPortname), "%s", port ? port : "");
}

void PHX::init_bus_speed(const char *text)
{
	const char delimiter = text[strlen(text) - 1];
	char variant[32];
	copy_keyword(text, "Variant=", variant, sizeof(variant), delimiter);
	// Variants are compared whole. One that matches no test, or a missing one, which reads as
	// empty, falls through to the PCI description at the end.
	if (strcmp(variant, "PE1") == 0) {
		snprintf(bus_speed, sizeof(bus_speed), "PCIe x1");
		return;
	}
	if (strcmp(variant, "PE4") == 0 || strcmp(variant, "PE4H") == 0) {
		snprintf(bus_speed, sizeof(bus_speed), "PCIe x4");
		return;
	}
	if (strcmp(variant, "2PE8") == 0 || strcmp(variant, "2PE4") == 0 || strcmp(variant, "3PE4") == 0 ||
	    strcmp(variant, "3PE8") == 0) {
		uint32_t info = 0;
		// The link state is asked for last, only when the software revision is at least 0x064600
		// and the hardware major is not 10; otherwise the text depends on the variant alone.
		if (dwRevSw < 0x064600 || dwHwMajor == 10 || phxlib::ParameterGet(hCamera, PHX_PCIE_INFO, &info) != PHX_OK) {
			snprintf(bus_speed, sizeof(bus_speed), "%s", strcmp(variant, "2PE8") == 0 ? "PCIe2 x8" : "PCIe2 x4");
			return;
		}
		// An unknown generation shows as "PCIe?" and an unknown width as nothing; generation 3
		// with eight lanes gives "PCIe3 x8".
		const char *generation = "PCIe?";
		switch (info & PHX_PCIE_INFO_LINK_GEN_MASK) {
		case PHX_PCIE_INFO_LINK_GEN1:
			generation = "PCIe";
			break;
		case PHX_PCIE_INFO_LINK_GEN2:
			generation = "PCIe2";
			break;
		case PHX_PCIE_INFO_LINK_GEN3:
			generation = "PCIe3";
			break;
		default:
			break;
		}
		const char *width = "";
		switch (info & PHX_PCIE_INFO_LINK_X_MASK) {
		case PHX_PCIE_INFO_LINK_X1:
			width = " x1";
			break;
		case PHX_PCIE_INFO_LINK_X2:
			width = " x2";
			break;
		case PHX_PCIE_INFO_LINK_X4:
			width = " x4";
			break;
		case PHX_PCIE_INFO_LINK_X8:
			width = " x8";
			break;
		case PHX_PCIE_INFO_LINK_X12:
			width = " x12";
			break;
		case PHX_PCIE_INFO_LINK_X16:
			width = " x16";
			break;
		case PHX_PCIE_INFO_LINK_X32:
			width = " x32";
			break;
		default:
			break;
		}
		snprintf(bus_speed, sizeof(bus_speed), "%s%s", generation, width);
		return;
	}
	// If this read fails, the word is 0 and the text becomes "32 bit PCI (5V) @ 33 MHz".
	const uint32_t info = get_word(hCamera, PHX_BOARD_INFO);
	snprintf(bus_speed, sizeof(bus_speed), "%d bit PCI (%s) @ %d MHz", info & PHX_BOARD_INFO_PCI_64B ? 64 : 32,
		 info & PHX_BOARD_INFO_PCI_3V ? "3.3V" : "5V", info & PHX_BOARD_INFO_PCI_66M ? 66 : 33);
}
