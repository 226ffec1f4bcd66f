// What a channel learns of its board at each open (the attach step): the
// board table, the FireBird design and firmware gates, the CoaXPress link
// and camera facts, the revision text; and the camera connection status.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "phxclock.h"
#include "myPHX_tables.h"
#include "timestamp.h"

namespace {

// The row that stands for the one-channel FireBird deca board.
constexpr int ROW_1XCLD_2PE4 = 11;

// A null text or part counts as not found, so a text the driver did not supply can be passed
// without a check first.
bool contains(const char *text, const char *part)
{
	return text && part && strstr(text, part) != nullptr;
}

// Tries the part at each position of the text. A null text gives false, but the part must not be
// null, since strlen reads it at once.
bool contains_nocase(const char *text, const char *part)
{
	const size_t n = strlen(part);
	for (const char *p = text; p && *p; p++) {
		if (strncasecmp(p, part, n) == 0)
			return true;
	}
	return false;
}

// The firmware version of PHX_REV_HW: major in bits 16 and up.
uint32_t major_of(uint32_t rev)
{
	return rev >> 16;
}

} // namespace

// Returns 1 once the board's facts are stored, and 0 when there is no handle or one of the two
// FireBird helpers refuses the board. After a refusal the facts stored up to then stay in var, but
// device_properties is not rewritten.
int myPHX::on_attached()
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;

	// Facts of an earlier open are learnt anew.
	v.camera_link = v.trust_datavalid = v.phoenix_serial = 0;
	v.channel_count = v.max_bitsperpixel = 0;
	v.max_input_pixelrate = v.max_output_datarate = 0;
	v.input_type = v.allow_tap_variant = v.allow_2tap_8bit = v.lut_bypass_over3taps = v.dual_2stream = 0;
	// A board_row of 0 means that no table row matched; matched rows are stored counting from 1.
	v.board_lanes = v.board_row = 0;
	v.dst_hsize_unit = v.deca_hpos = v.timestamp_mode = v.timestamp_support = v.linetrigger_fixed = 0;
	// Blocking starts out allowed, unlike the flags around it; attach_firebird_cl takes it away
	// for the older major versions.
	v.blocking_allowed = 1;
	v.firmware_mismatch = v.connection_status = 0;
	v.cxp_mono12p = v.framebundle = v.cxp_order_notify = v.cxp_order_restart = 0;
	v.global_buffer_lock = v.no_output_mirror = v.trigger_negonly = 0;
	v.deferral_enabled = v.deferral_count = 0;

	uint32_t info = 0;
	phx_parameterget(PHX_BOARD_INFO, &info);
	if (info & PHX_BOARD_INFO_CL)
		v.camera_link = v.trust_datavalid = 1;
	const char *text = nullptr;
	std::string properties;
	// The text is copied, so props stays valid whatever the later text queries do to the driver's
	// own string.
	if (phx_parameterget_text(PHX_BOARD_PROPERTIES, text) && text)
		properties = text;
	const char *props = properties.c_str();
	const char *port = nullptr;
	v.port_name[0] = 0;
	// A missing or empty port name leaves port_name empty and turns phoenix_serial on.
	if (phx_parameterget_text(PHX_COMMS_PORT_NAME, port) && port && *port)
		snprintf(v.port_name, sizeof(v.port_name), "%s", port);
	else
		v.phoenix_serial = 1;

	uint32_t sw = 0;
	// Deferral is turned on just for the software revisions 0x064004 to 0x064006, both ends
	// included, and only if the driver call itself succeeded.
	if (phxapi().parameterget(v.phx_handle, PHX_REV_SW, &sw) == 0 && sw >= 0x064004 && sw <= 0x064006) {
		v.deferral_enabled = 1;
		v.deferral_count = 1;
		v.deferral_ids[0] = PHX_IO_CCIO;
	}

	phx_parameterget(PHX_REV_HW, &v.rev_hw);
	phx_parameterget(PHX_REV_SW, &v.rev_sw);
	phx_parameterget(PHX_REV_FW_LIB, &v.rev_fwlib);
	// The revision is cut into fields for the comparisons below: 0x020B05 gives fw 0x020B05, major
	// 2 and minor 11. The mask drops the top byte from fw, while major keeps whatever stands
	// there.
	const uint32_t fw = v.rev_hw & 0xFFFFFF;
	const uint32_t major = major_of(v.rev_hw);
	const uint32_t minor = v.rev_hw >> 8 & 0xFF;

	const BOARDROW *row = nullptr;
	// The first row that passes all three filters wins, so the order of boardtable matters: a
	// narrow row must stand before a broader one that would also match. A filter left at zero or
	// null matches every board, and a null board name ends the table.
	for (const BOARDROW *r = boardtable; r->board; r++) {
		// One bit in common is enough here; the board need not have all the bits of the row.
		if (r->info && !(info & r->info))
			continue;
		if (r->interface && !(info & r->interface))
			continue;
		if (r->text && !contains(props, r->text))
			continue;
		row = r;
		break;
	}
	bool dualbase = false;
	if (row) {
		// The index is stored plus one, so table index 10 becomes 11, the value of ROW_1XCLD_2PE4.
		// A row inserted before that one shifts it, and the constant has to move along.
		v.board_row = (int32_t)(row - boardtable) + 1;
		v.board_lanes = row->lanes;
		v.channel_count = row->channels;
		v.max_bitsperpixel = row->bits;
		v.max_input_pixelrate = row->inrate;
		v.max_output_datarate = row->outrate;
		v.input_type = row->inputtype;
		v.allow_tap_variant = v.allow_2tap_8bit = row->allow;
		v.lut_bypass_over3taps = row->lanes == 4 ? 1 : 0;
		// A serial value of 2 leaves phoenix_serial as the port name query set it; it does not
		// clear the flag.
		if (row->serial != 2)
			v.phoenix_serial = 1;
		// Bit 0x20 in the row means that the input type depends on the design in flash. The row's
		// value is then replaced: 0x1D for Single Deca, 3 for Dual Base, and 0 for another design
		// or none.
		if (row->inputtype & 0x20) {
			const char *design = nullptr;
			phx_parameterget_text(PHX_STR_DESIGN_FLASH, design);
			if (design && strcmp(design, "1xCLD: Single Deca") == 0) {
				v.input_type = 0x1D;
			} else if (design && strcmp(design, "1xCLD: Dual Base") == 0) {
				v.input_type = 3;
				dualbase = true;
			} else {
				v.input_type = 0;
			}
		}
		// With four lanes two streams also need a software revision of 0x060000 or later; with two
		// or three lanes the revision does not matter.
		if (((v.input_type & 0x2) || dualbase) && row->info == 0x400 && row->lanes >= 2)
			v.dual_2stream = row->lanes == 4 ? (v.rev_sw > 0x5FFFF ? 1 : 0) : 1;
		if (v.board_row == ROW_1XCLD_2PE4) {
			v.timestamp_mode = 1;
			v.linetrigger_fixed = 1;
			// Time stamps need firmware 2.11 or later: 0x020B00 has minor 11 and passes, 0x020A00
			// has minor 10 and does not.
			v.timestamp_support = major >= 3 || (major == 2 && minor >= 11) ? 1 : 0;
			// The object is made once and kept for later opens, so a second attach does not
			// allocate another.
			if (v.timestamp_support && !stamps) {
				stamps = new timestamp;
				stamps->alloc(timestamp::TYPE_NSEC, 2);
			}
		}
	}
	const char *model = strstr(props, "Model=");
	// The name runs from behind the six characters of "Model=" to the end of its line. Without
	// that line feed the name of an earlier open is kept.
	const char *lf = model ? strchr(model + 6, '\n') : nullptr;
	if (model && lf) {
		// The name is a heap copy made by strndup, so the old one is freed before it is replaced.
		free(v.model_name);
		v.model_name = strndup(model + 6, (size_t)(lf - (model + 6)));
	}
	// The width unit of a board the table knows; one of no row keeps 0.
	if (!row)
		v.dst_hsize_unit = 0;
	else if (contains_nocase(props, "VARIANT=PCI32"))
		v.dst_hsize_unit = 2;
	else if ((info & PHX_BOARD_INFO_PCI_EXPRESS) ||
		 (info & (PHX_BOARD_INFO_PCI_64B | PHX_BOARD_INFO_BOARD_64B)) == (PHX_BOARD_INFO_PCI_64B | PHX_BOARD_INFO_BOARD_64B))
		v.dst_hsize_unit = 4;
	else
		v.dst_hsize_unit = 2;

	// Both fields and the board's timer get the same period, 0.001 s or 1000 us, and must be
	// changed together.
	if (v.linetrigger_fixed) {
		v.trigger_interval = 0.001;
		v.trigger_interval_us = 1000;
		phx_parameterset(PHX_LINETRIG_TIMER_PERIOD, 1000, 0);
	}

	bool firebird = contains(props, "-FBD-");
	// The value 9 lets the D24CL check below run. Only attach_firebird_cl can change it, to 10,
	// which skips that check.
	int step = 9;
	if (firebird && is_interface_coax()) {
		if (!attach_firebird_cxp(props, fw))
			return 0;
	} else if (firebird) {
		if (!attach_firebird_cl(props, fw, step))
			return 0;
	}
	if (step == 9 && contains(props, "AS-PHX-D24CL-PE1")) {
		// The low 16 bits hold minor and sub-version together, so with major 9 the firmware must
		// be at least 0x091700; 0x0916FF fails. From major 10 on the minor is not looked at, but
		// the software minimum still holds.
		if ((major >= 10 || (major == 9 && (v.rev_hw & 0xFFFF) >= 0x1700)) && v.rev_sw >= 0x066800)
			v.connection_status = 1;
	}

	uint32_t pcie = 0;
	phx_parameterget(PHX_PCIE_INFO, &pcie);
	static const char *const generations[] = { "PCIe?", "PCIe", "PCIe2", "PCIe3" };
	// The masked value is used directly as an index, so the table needs an entry for each value
	// the mask can give.
	const char *link = generations[pcie & PHX_PCIE_INFO_LINK_GEN_MASK];
	static const struct {
		uint32_t width;
		const char *text;
	} widths[] = {
		{ PHX_PCIE_INFO_LINK_X1, " x1" },   { PHX_PCIE_INFO_LINK_X2, " x2" },   { PHX_PCIE_INFO_LINK_X4, " x4" },
		{ PHX_PCIE_INFO_LINK_X8, " x8" },   { PHX_PCIE_INFO_LINK_X12, " x12" }, { PHX_PCIE_INFO_LINK_X16, " x16" },
		{ PHX_PCIE_INFO_LINK_X32, " x32" }, { 0, nullptr },
	};
	const char *lanes = "";
	// A width that is not in the table leaves the lane text empty.
	for (int i = 0; widths[i].text; i++) {
		if ((pcie & PHX_PCIE_INFO_LINK_X_MASK) == widths[i].width)
			lanes = widths[i].text;
	}
	// Cuts a revision into its three parts. They are printed in hexadecimal, so 0x020B05 shows as
	// 2.b.5.
	auto split = [](uint32_t r, int i) { return i == 0 ? r >> 16 : i == 1 ? r >> 8 & 0xFF : r & 0xFF; };
	snprintf(v.device_properties, sizeof(v.device_properties),
		 "ASL_REVHW=%x.%x.%x,ASL_REVSW=%x.%x.%x,ASL_REVFWLIB=%x.%x.%x,ASL_PCIEINFOLINK=%s%s", split(v.rev_hw, 0),
		 split(v.rev_hw, 1), split(v.rev_hw, 2), split(v.rev_sw, 0), split(v.rev_sw, 1), split(v.rev_sw, 2),
		 split(v.rev_fwlib, 0), split(v.rev_fwlib, 1), split(v.rev_fwlib, 2), link, lanes);
	return 1;
}

// FireBird CoaXPress: the link facts, the camera on the master link and the
// design and firmware gate.
int myPHX::attach_firebird_cxp(const char *props, uint32_t fw)
{
	var_myPHX &v = *var;
	// A difference between the board's firmware and the library's is only recorded here; it does
	// not refuse the board.
	v.firmware_mismatch = v.rev_hw != v.rev_fwlib ? 1 : 0;
	uint32_t cxpinfo = 0;
	if (!phx_parameterget(PHX_CXP_INFO, &cxpinfo) || !(cxpinfo & PHX_CXP_CAMERA_DISCOVERED))
		return 0;
	static const uint32_t used[4] = { PHX_CXP_LINK1_USED, PHX_CXP_LINK2_USED, PHX_CXP_LINK3_USED, PHX_CXP_LINK4_USED };
	static const uint32_t master[4] = { PHX_CXP_LINK1_MASTER, PHX_CXP_LINK2_MASTER, PHX_CXP_LINK3_MASTER,
					    PHX_CXP_LINK4_MASTER };
	// Positions 2 to 4 select links 2 to 4 (index 1 to 3); any other position falls back to link
	// 1.
	const int link = v.channel_position >= 2 && v.channel_position <= 4 ? v.channel_position - 1 : 0;
	v.cxp_link_used = cxpinfo & used[link] ? 1 : 0;
	v.cxp_master_link = cxpinfo & master[link] ? 1 : 0;
	phx_parameterget(PHX_CXP_BITRATE, &v.cxp_bitrate);
	phx_parameterget(PHX_CXP_DISCOVERY, &v.cxp_linkmode);
	v.cxp_links = v.cxp_linkmode == (uint32_t)PHX_CXP_DISCOVERY_4X   ? 4
		      : v.cxp_linkmode == (uint32_t)PHX_CXP_DISCOVERY_2X ? 2
									 : 1;
	// Only the channel on the master link talks to the camera. The bootstrap read must come first,
	// since it supplies the vendor name, the IIDC2 address and the acquisition stop address used
	// here.
	if (v.cxp_master_link) {
		read_cxpbootstrap();
		if (strncmp(v.device_vendor, PHX_MAKER_VENDOR, 9) != 0 || v.iidc2_address == 0)
			return 0;
		const uint32_t one = 1;
		// The result is not tested, so a failed stop write does not end the attach.
		write_coaxreg_value(v.acqstop_address, &one, 4, -2);
	}
	v.dst_hsize_unit = 32;
	v.connection_status = 1;
	const char *design = nullptr;
	phx_parameterget_text(PHX_STR_DESIGN_FLASH, design);
	if (!design)
		return 0;
	for (const DESIGNROW *r = designtable; r->board; r++) {
		if (!contains(props, r->board) || strcmp(design, r->design) != 0)
			continue;
		// The firmware range includes its lower end and excludes its upper one; a below of 0 means
		// no upper limit. A board, design and firmware that fit no row are refused.
		if (fw < r->from || (r->below && fw >= r->below))
			continue;
		v.cxp_mono12p = r->facts & FACT_MONO12P ? 1 : 0;
		v.framebundle = r->facts & FACT_FRAMEBUNDLE ? 1 : 0;
		v.cxp_order_notify = r->facts & FACT_ORDERNOTIFY ? 1 : 0;
		return 1;
	}
	return 0;
}

// FireBird Camera Link: trigger edge, blocking, deca positions and the
// firmware minimums. `next` becomes 10 when the board skips the last check.
int myPHX::attach_firebird_cl(const char *props, uint32_t fw, int &next)
{
	var_myPHX &v = *var;
	const uint32_t major = major_of(v.rev_hw);
	v.trigger_negonly = 1;
	if (major <= 10)
		v.blocking_allowed = 0;
	if (major != 10) {
		// The unit of 16 replaces the one on_attached chose. A 1XCLD-2PE4 with firmware before
		// 2.12.0 gets it too, but no connection status.
		if (v.rev_sw > 0x070508) {
			v.deca_hpos = 1;
			v.dst_hsize_unit = 16;
			if (!(contains(props, "1XCLD-2PE4") && fw < phx_version(2, 12, 0)))
				v.connection_status = 1;
		}
		// For a 2XCLD-2PE8 the decision falls here, with 3.1.0 as its minimum; the checks further
		// down are not reached.
		if (contains(props, "2XCLD-2PE8")) {
			next = 9;
			return fw >= phx_version(3, 1, 0) ? 1 : 0;
		}
	} else if (contains(props, "2XCLD-2PE8")) {
		// At major 10 this board passes without a further minimum, and the D24CL check is skipped
		// unless the properties name that board as well.
		next = contains(props, "AS-PHX-D24CL-PE1") ? 9 : 10;
		return 1;
	}
	// This board is accepted with exactly 1.6.0; a newer version is refused just as an older one.
	if (contains(props, "1XCLD-2PE8") && fw != phx_version(1, 6, 0))
		return 0;
	if (contains(props, "1XCLD-2PE4")) {
		v.no_output_mirror = 1;
		if (fw >= phx_version(2, 12, 0) && !v.disable_capture_mutexlock)
			v.global_buffer_lock = 1;
	}
	next = 9;
	return 1;
}

// A return of 1 means that result was set. A return of 0 means the state is unknown, and result is
// left untouched.
int myPHX::get_camera_connect_status(int &result)
{
	if (!var || !var->connection_status)
		return 0;
	var_myPHX &v = *var;
	// The board is not asked while a recovery protection time runs, so this call can block for the
	// rest of it.
	wait_until_recover_reconfig();
	// A frame event less than 100 ms ago says enough.
	if (v.capturing && (int64_t)(phx_clock().tickcount64() - v.last_event_tick) < 100) {
		result = 1;
		return 1;
	}
	uint32_t info = 0;
	if (!phx_parameterget(PHX_CL_INFO, &info))
		return 0;
	result = info & PHX_CL_CAMERA_CONNECTED ? 1 : 0;
	return 1;
}
