/*
 * The command table of TAVO_COMMAND against the command listing of the
 * camera's command set: slot order, class and attribute word by group,
 * command names, suffixes, text sizes and member names; the state right
 * after construction, the trigger-mode slots, and destruction.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TAVOCMD.h"
#include "syncTimer.h"
#include "timinginfo.h"

namespace {

/* The slots in order, as the command listing gives them. */
const char kSlotOrder[] =
	"ACT, ASL, AMD, EMD, TDI, TMD, ATP, ATN, TDN, ESC, ACN, USO, USW, USX, MGS, MON, ACQ, CAN, ASH, IIG, "
	"HVC, HVN, EMG, LMD, CSW, TMP, TST, TMH, NMD, FBL, SHT, EST, HLN, HLX, AET_long, FCN, AET, AET_ch, "
	"RAT, PET, FMD, SSP, SSP2, TNS, SMD, SSM, SPX, SHB, SVB, SHO, SHW, SVO, SVW, SAR, SAR_char, SHA, "
	"SVA, SHA_char, LVW, LHB, LVB, FRW, SFD, SOP, CEC, CEG, CEG2, CEG_ch, CEG2_ch, CEO, CEO_ch, CVG, "
	"CVO, SAG, CEG_A, CEG_B, ADS, REC, RCN, BGC, BGO, BGS, BGS_char, SYO, MTX, WBL_L, WBL_S, WBL, TPS, "
	"OMD, CAI_I, CAI_S, CAI_H, CAI_V, CAI_A, CAI_B, CAI_D, FRT, SCA, PLP, PLS, COS, PSW, MST, SHT_R, "
	"SHT_G, SHT_B, AET_R, AET_G, AET_B, RAT_R, RAT_G, RAT_B, MCG, YGN_R, YGN_G, YGN_B, YOF_R, YOF_G, "
	"YOF_B, YOP_R, YOP_G, YOP_B, YGW_R, YGW_G, YGW_B, ADJ_ST, CAI_O, CAI_C, CAI_N, CAI_N_1, INF, EMC, "
	"FAN, BGD, BGD_long, BGP, BGP_long, BGQ, BGE, SHC, SHM, SHM_long, SHS, SHS_char, SHD, SHD_long, SHP, "
	"SHP_long, SHQ, SHE, SHV, LLS, OTP, OTP_ch, OTD, OTD_P, OTW, OTW_P, IPR, AVN, EMW, EML, EMA, EMP, "
	"ORG, CAI_T, CAI_T_1, VER, VER_1, UNQ_1, RAT_long, ATT, ATI, TTP, TTT, TTI, BFL, TRD, TRD_list, MSL, "
	"CLK, MBS, LIX, FSN, ROR, SHE_char, ATG, ATC, ATD, ATD_long, OSS, OSS_list, OSS_ch, PEC, BGN, BGM, "
	"SHN, CC1, OBN, IFN, DCE, SDV, SDH, DPC, CSC, ACP, DVI, TSG, CPN, TRG, CST, CSS, OTS_P, OTS_P_list, "
	"PSC, PMD, PGN, PGO, PGI, PGI2, FRD, WRD, LSM, OPH, ECP, ECP2, RGB, SSW, SSW_1, SSW_2, HSW, WET_T, "
	"WET_B, WMD, UNQ_50, ESP, ESN, OTF, SRM, SRN, SRS, SRD, SRT, DCO, DXO, DXC, DXS, DXW, DXA, LUT, LTD, "
	"LTP, PCL, OSE_ch, CFG, DEM, DEP, DEN, WPT, BLN, DMX, LTV";

/* Class and attribute word of every slot, by attribute word. */
const char *const kGroups[] = {
	"0x0: cmd_char: ACT, TDI, PLS, PSW; cmd_hexlong: SSW, SSW_1, SSW_2; cmd_long: ACN, TPS, CAI_I, "
	"CAI_S, CAI_H, CAI_V, CAI_A, CAI_B, SCA, PLP, COS, YGN_R, YGN_G, YGN_B, YOF_R, YOF_G, YOF_B, YOP_R, "
	"YOP_G, YOP_B, YGW_R, YGW_G, YGW_B, ADJ_ST, CLK, DPC, DVI, HSW, ESN, CFG; cmd_noparam: MON, ACQ, "
	"CAN, BGM, CC1, TRG, CST; cmd_text: CAI_D, CAI_O, CAI_C, CAI_N, CAI_N_1, INF, ORG, CAI_T, CAI_T_1, "
	"VER, VER_1, UNQ_1, LTV; cmd_time: RAT, PET, FRT, RAT_R, RAT_G, RAT_B",
	"0x1: cmd_char: FMD, WRD",
	"0x2: cmd_char: EMD, TMD, ATP, ESC, ATI, TTP, TTI, TRD, ATG, ATC, CSC, ACP, FRD, LSM, RGB, WMD, ESP, "
	"DEM, DEP; cmd_long: ATN, TDN, USO, MGS, ATT, TTT, DEN; cmd_long2: OPH; cmd_textlist: TRD_list",
	"0x4: cmd_char: NMD, DCE; cmd_long: USW, USX, FBL, SHT, EST, AET_long, FCN, SHT_R, SHT_G, SHT_B, "
	"ATD_long; cmd_rgblong: MST; cmd_time: AET, AET_R, AET_G, AET_B, ATD, WET_T, "
	"WET_B; cmd_time_ch: AET_ch",
	"0x8: cmd_char: OTP, OSS, OTF; cmd_char_ch: OTP_ch, "
	"OTS_P; cmd_textlist: OSS_list; cmd_textlist_ch: OSS_ch, OTS_P_list, OSE_ch; cmd_time: OTD, "
	"OTW; cmd_time_ch: OTD_P, OTW_P",
	"0x10: cmd_char: HVC, EMC; cmd_long: IIG, HVN, EMG, LLS",
	"0x20: cmd_char: ASH; cmd_long: BFL",
	"0x40: cmd_char: LMD, MSL",
	"0x80: cmd_char: CSW, FAN, CSS, WPT; cmd_long: TST; cmd_real: TMP, TMH",
	"0x100: cmd_char: CEC, SAG; cmd_long: CEG, CEG2, CEO, CVG, CVO, CEG_A, CEG_B; cmd_long_ch: CEG_ch, "
	"CEG2_ch, CEO_ch; cmd_rgblong: MCG",
	"0x200: cmd_char: MTX, WBL; cmd_long: WBL_L, WBL_S",
	"0x400: cmd_char: SRM, SRD; cmd_long: SHO, SVO, SRN, SRS, SRT; cmd_long4: UNQ_50",
	"0x800: cmd_long: TNS",
	"0x801: cmd_char: SHE_char",
	"0x901: cmd_char: ASL",
	"0x1000: cmd_DMX: DMX; cmd_DXS: DXS; cmd_LTD: LTD; cmd_char: REC, BGC, BGS_char, SYO, BGQ, SHC, "
	"SHS_char, SHQ, IPR, ROR, PEC, LUT, PCL; cmd_long: RCN, BGO, BGD_long, BGP_long, BGE, SHM_long, "
	"SHD_long, SHP_long, SHE, SHV, AVN, BGN, SHN, IFN, DXA, LTP; cmd_long2: DXW; cmd_noparam: BGS, BGD, "
	"BGP, SHM, SHS, SHD, SHP, DXC",
	"0x8000: cmd_char: EMW, EMA; cmd_long: EML, EMP",
	"0x10000: cmd_long: RAT_long, FSN, BLN",
	"0x10004: cmd_long: HLN, HLX",
	"0x10006: cmd_AMD: AMD",
	"0x20400: cmd_char: SHA_char, SFD, SOP, LIX; cmd_long: FRW, TSG, CPN",
	"0x20800: cmd_char: SSP, SSP2",
	"0x30404: cmd_MBS: MBS; cmd_SAR: SAR; cmd_SDHV: SDV, SDH; cmd_char: SMD, SSM, "
	"SAR_char; cmd_long: SPX, SHB, SVB, SHW, SVW, LVW, LHB, LVB; cmd_textlist: SHA, SVA",
	"0x34000: cmd_char: OMD; cmd_long: OBN",
	"0x40000: cmd_long5: ECP2; cmd_long_real: ECP",
	"0x800000: cmd_char: PSC, PMD, PGO; cmd_long: PGN, PGI, PGI2",
	"0x2000000: cmd_char: DCO, DXO",
	"0x2022000: cmd_ADS: ADS",
};

/* Members that are a second object under a command name, and that name. */
const std::map<std::string, std::string> kSecondNames = {
	{"AET_long", "AET"}, {"RAT_long", "RAT"}, {"ATD_long", "ATD"}, {"SSP2", "SSP"},       {"CEG2", "CEG"},
	{"CEG2_ch", "CEG"},  {"PGI2", "PGI"},     {"SAR_char", "SAR"}, {"SHA_char", "SHA"},   {"TRD_list", "TRD"},
	{"OSS_list", "OSS"}, {"OTS_P_list", "OTS"}, {"SHE_char", "SHE"}, {"BGS_char", "BGS"}, {"SHS_char", "SHS"},
	{"BGD_long", "BGD"}, {"BGP_long", "BGP"}, {"SHM_long", "SHM"}, {"SHD_long", "SHD"},   {"SHP_long", "SHP"},
};

/* Command names with a blank. */
const std::set<std::string> kTwoWordNames = {"CAI I", "CAI S", "CAI H", "CAI V", "CAI A", "CAI B",
					     "CAI D", "CAI O", "CAI C", "CAI N", "CAI T", "WBL L",
					     "WBL S", "ADJ ST", "UNQ 1", "UNQ 50"};

// Returns the pieces between separators, so n separators give n + 1 pieces and an empty text gives
// one empty string. The separator is matched as a whole and must not be empty, since the search
// position would then never advance.
std::vector<std::string> split(const std::string &text, const char *separator)
{
	std::vector<std::string> out;
	size_t from = 0;
	for (;;) {
		size_t at = text.find(separator, from);
		// On the last piece at is npos, so the length is huge and substr cuts it at the end of the
		// text.
		out.push_back(text.substr(from, at - from));
		if (at == std::string::npos)
			return out;
		from = at + strlen(separator);
	}
}

/* The suffix the listing gives a member. */
std::string suffix_of(const std::string &m)
{
	static const std::set<std::string> channel = {"AET_ch", "CEG_ch", "CEG2_ch", "CEO_ch",
						      "OTP_ch", "OSS_ch", "OSE_ch"};
	static const std::set<std::string> p = {"OTD_P", "OTW_P", "OTS_P", "OTS_P_list"};
	static const std::set<std::string> one = {"CAI_N_1", "CAI_T_1", "VER_1", "SSW_1"};
	// Entries here are looked up before the letter rule at the end. CAI_B needs its empty entry,
	// or its ending would be taken for the suffix "/B".
	static const std::map<std::string, std::string> other = {
		{"SSW_2", "/2"}, {"WET_T", "/T"}, {"WET_B", "/B"}, {"CEG_A", "/A"}, {"CEG_B", "/B"}, {"CAI_B", ""}};
	if (channel.count(m))
		return "/";
	if (p.count(m))
		return "/P";
	if (one.count(m))
		return "/1";
	if (other.count(m))
		return other.at(m);
	char last = m.back();
	// The length test keeps the index of the second-last character in range. AET_R gives "/R" and
	// YGN_G gives "/G", while WBL_S falls through to no suffix.
	if (m.size() > 2 && m[m.size() - 2] == '_' && (last == 'R' || last == 'G' || last == 'B'))
		return std::string("/") + last;
	return "";
}

/* The text size the listing gives a text member. */
int size_of(const std::string &m)
{
	static const std::map<std::string, int> sizes = {
		{"CAI_D", 64}, {"CAI_O", 64}, {"CAI_C", 64},    {"CAI_N", 64},    {"CAI_N_1", 64},   {"INF", 64},
		{"ORG", 32},   {"CAI_T", 32}, {"CAI_T_1", 32},  {"VER", 16},      {"VER_1", 16},     {"LTV", 16},
		{"UNQ_1", 8},  {"SHA", 3},    {"SVA", 3},       {"TRD_list", 3},  {"OSS_list", 3},   {"OSS_ch", 3},
		{"OTS_P_list", 5}, {"OSE_ch", 4},
	};
	// Members without a text size yield 0, which is also what the table row must hold for them.
	return sizes.count(m) ? sizes.at(m) : 0;
}

/* The object of a slot is of its class, with that class's value kind. */
const std::map<std::string, std::function<bool(const command *)>> kClassCheck = {
#define CLASS_CHECK(cls, type)                                                                                        \
	{#cls, [](const command *c) { return dynamic_cast<const cls *>(c) != nullptr && c->get_cmdtype() == (type); }}
	CLASS_CHECK(cmd_noparam, CMDTYPE_NOPARAM),    CLASS_CHECK(cmd_char, CMDTYPE_CHAR),
	CLASS_CHECK(cmd_char_ch, CMDTYPE_CHAR),       CLASS_CHECK(cmd_AMD, CMDTYPE_CHAR),
	CLASS_CHECK(cmd_text, CMDTYPE_TEXT),          CLASS_CHECK(cmd_textlist, CMDTYPE_TEXT),
	CLASS_CHECK(cmd_textlist_ch, CMDTYPE_TEXT),   CLASS_CHECK(cmd_long, CMDTYPE_LONG),
	CLASS_CHECK(cmd_long_ch, CMDTYPE_LONG),       CLASS_CHECK(cmd_hexlong, CMDTYPE_LONG),
	CLASS_CHECK(cmd_ADS, CMDTYPE_LONG),           CLASS_CHECK(cmd_real, CMDTYPE_REAL),
	CLASS_CHECK(cmd_time, CMDTYPE_REAL),          CLASS_CHECK(cmd_time_ch, CMDTYPE_REAL),
	CLASS_CHECK(cmd_rgblong, CMDTYPE_RGBLONG),    CLASS_CHECK(cmd_SAR, CMDTYPE_SAR),
	CLASS_CHECK(cmd_MBS, CMDTYPE_MBS),            CLASS_CHECK(cmd_SDHV, CMDTYPE_SDHV),
	CLASS_CHECK(cmd_long2, CMDTYPE_LONG2),        CLASS_CHECK(cmd_long_real, CMDTYPE_LONG_REAL),
	CLASS_CHECK(cmd_long4, CMDTYPE_LONG4),        CLASS_CHECK(cmd_long5, CMDTYPE_LONG5),
	CLASS_CHECK(cmd_DXS, CMDTYPE_DXS),            CLASS_CHECK(cmd_LTD, CMDTYPE_LTD),
	CLASS_CHECK(cmd_DMX, CMDTYPE_DMX),
#undef CLASS_CHECK
};

// Two listings are checked against the table: kSlotOrder gives each slot's member, and kGroups,
// turned into a map, gives that member's class and attribute word. Each slot is then compared both
// through its row in tavocmd_slottable and through the live object in cmdtable. A new command has
// to be added to both listings and to both counts of 263.
TEST(tavocmd_table, every_slot_as_listed)
{
	std::vector<std::string> order = split(kSlotOrder, ", ");
	ASSERT_EQ(263u, order.size());
	std::map<std::string, std::pair<std::string, uint32_t>> listed; // member -> class, attribute word
	for (const char *group : kGroups) {
		// Splitting at ": " also cuts after the class names, so only head[0] is used. For "0x1:
		// cmd_char: FMD, WRD" it is "0x1", and rest becomes "cmd_char: FMD, WRD".
		std::vector<std::string> head = split(group, ": ");
		uint32_t attribute = (uint32_t)strtoul(head[0].c_str(), nullptr, 16);
		std::string rest = std::string(group).substr(head[0].size() + 2);
		for (const std::string &part : split(rest, "; ")) {
			size_t colon = part.find(": ");
			std::string cls = part.substr(0, colon);
			// emplace leaves an existing entry alone and reports false, which catches a member
			// placed in two groups.
			for (const std::string &m : split(part.substr(colon + 2), ", "))
				EXPECT_TRUE(listed.emplace(m, std::make_pair(cls, attribute)).second)
					<< m << " listed twice";
		}
	}
	ASSERT_EQ(263u, listed.size());

	TAVO_COMMAND cmd;
	for (int slot = 0; slot < TAVOCMD_SLOTCOUNT; ++slot) {
		const TAVOCMD_SLOTROW &row = tavocmd_slottable[slot];
		const std::string m = order[slot];
		// The test stops at the first wrong member, because the lookups that follow use m as the
		// identity of this slot.
		ASSERT_STREQ(m.c_str(), row.member) << "slot " << slot;
		// Checked before listed[m], which would otherwise insert an empty class and a zero
		// attribute for an unknown member.
		ASSERT_TRUE(listed.count(m)) << m;
		const std::string &cls = listed[m].first;
		uint32_t attribute = listed[m].second;
		EXPECT_EQ(cls, row.classname) << m;
		EXPECT_EQ(attribute, row.attribute) << m;
		const command *c = cmd.cmdtable[slot];
		ASSERT_NE(nullptr, c) << m;
		ASSERT_TRUE(kClassCheck.count(cls)) << cls;
		EXPECT_TRUE(kClassCheck.at(cls)(c)) << m << " is not a " << cls;
		// The readout-speed group adds the frame readout time and exposure groups.
		uint32_t stored = attribute & 0x800 ? attribute | 0x10004 : attribute;
		// For example TNS is listed with 0x800 and stores 0x10804, and SSP goes from 0x20800 to
		// 0x30804. The row keeps the listed word; the object carries the widened one in its
		// attribute and both update masks.
		EXPECT_EQ(stored, c->get_attribute()) << m;
		EXPECT_EQ(stored, c->get_updatemask1()) << m;
		EXPECT_EQ(stored, c->get_updatemask2()) << m;

		// The command name: the member name, blanks for the underscores of
		// two-word names, without the suffix part, or the listed second name.
		std::string suffix = suffix_of(m);
		// CAI_N_1 shows the whole path: suffix "/1" gives the tail "_1", cutting it leaves CAI_N,
		// and the spaced form "CAI N" is in kTwoWordNames. SSW_1 simply ends as SSW. UNQ_50 has no
		// suffix, so it keeps its digits and becomes "UNQ 50".
		std::string name = m;
		if (kSecondNames.count(m)) {
			// Second objects bypass the cutting, which would turn CEG2_ch into CEG2 rather than
			// the command name CEG.
			name = kSecondNames.at(m);
		} else {
			std::string tail = suffix == "/" ? "_ch" : suffix.empty() ? "" : "_" + suffix.substr(1);
			ASSERT_EQ(tail, name.substr(name.size() - tail.size())) << m;
			name = name.substr(0, name.size() - tail.size());
			std::string spaced = name;
			for (char &ch : spaced)
				ch = ch == '_' ? ' ' : ch;
			if (kTwoWordNames.count(spaced))
				name = spaced;
		}
		EXPECT_EQ(name, row.name) << m;
		EXPECT_EQ(name, c->get_name()) << m;
		EXPECT_EQ(suffix, row.suffix) << m;
		// The per-channel classes build their suffix from the channel; none is targeted yet.
		bool channels = cls.size() > 3 && cls.substr(cls.size() - 3) == "_ch";
		// The row still holds the listed suffix, such as "/P" for OTS_P, while the object returns
		// an empty one.
		EXPECT_EQ(channels ? std::string() : suffix, c->get_suffix()) << m;
		EXPECT_EQ(size_of(m), row.textsize) << m;
		if (const cmd_text *t = dynamic_cast<const cmd_text *>(c)) {
			EXPECT_EQ(size_of(m), t->get_textsize()) << m;
		}
	}
	// One row past the last slot has a null member, so a walk over the table can stop there
	// without the count.
	EXPECT_EQ(nullptr, tavocmd_slottable[TAVOCMD_SLOTCOUNT].member);

	// The members are the slots.
	EXPECT_EQ(&cmd.ACT, cmd.cmdtable[0]);
	EXPECT_EQ(&cmd.AMD, cmd.cmdtable[TAVOCMD_SLOT_AMD]);
	EXPECT_EQ(&cmd.AET_long, cmd.cmdtable[34]);
	EXPECT_EQ(&cmd.LTV, cmd.cmdtable[262]);
	EXPECT_STREQ("OTS", cmd.OTS_P_list.get_name());
	EXPECT_STREQ("OTS", cmd.OTS_P.get_name());
}

TEST(tavocmd_table, state_after_construction)
{
	TAVO_COMMAND cmd;
	// Volatility belongs to the single object, not to the command name: RAT is in the set while
	// RAT_long, which is also named "RAT", is not.
	const std::set<std::string> volatiles = {"TMP", "TMH", "RAT", "SCA", "FRT", "CSS", "ECP", "ECP2", "WPT"};
	const std::set<std::string> queried = {"CSW", "FAN"};
	for (int slot = 0; slot < TAVOCMD_SLOTCOUNT; ++slot) {
		const command *c = cmd.cmdtable[slot];
		std::string m = tavocmd_slottable[slot].member;
		EXPECT_EQ(0, c->is_supported()) << m;
		EXPECT_EQ(volatiles.count(m) ? 1 : 0, c->is_volatile()) << m;
		EXPECT_EQ(queried.count(m) ? COMMAND_SUPPORT_QUERYINIT : 0u,
			  c->get_support() & COMMAND_SUPPORT_QUERYINIT)
			<< m;
		// For the view: commands that shape the data stream, the others settable while capturing.
		uint32_t view = c->get_attribute() & 0xC01 ? COMMAND_SUPPORT_DATASTREAM
							    : COMMAND_SUPPORT_READYSET | COMMAND_SUPPORT_BUSYSET;
		// FMD with 0x1 and SPX with 0x30404 each share a bit with 0xC01 and so count as stream
		// commands; CEC with 0x100 does not. The mask 0x38 limits the comparison to the view
		// flags, and an object carrying both sorts would fail.
		EXPECT_EQ(view, c->get_support() & 0x38) << m;
		EXPECT_EQ(0u, c->get_exchange()) << m;
		EXPECT_EQ(3, c->get_tries()) << m;
		EXPECT_EQ(m == "SAR" ? 3500 : 0, c->get_timeout()) << m;
	}
	EXPECT_EQ(0, cmd.cameramodel);
	EXPECT_EQ(1, cmd.triggersource);
	EXPECT_EQ(nullptr, cmd.timinginfo);
	EXPECT_EQ(1000, cmd.porttimeout);
	EXPECT_EQ(0.0005, cmd.triggerblanking_default);
	EXPECT_EQ(0, cmd.grabber_mask);
	EXPECT_EQ(0, cmd.sensorwidth);
	EXPECT_EQ(0, cmd.wbl_banks[7].type);
	// Owning pointers must start null, since destruction also runs on objects for which none of
	// them was ever filled.
	EXPECT_EQ(nullptr, cmd.sha_presets);
	EXPECT_EQ(0, cmd.esc_letters[0]);

	// Exactly the five standard trigger modes are offered.
	const std::map<int, const SYNCCMD *> offered = {{0, &SYNCCMD_INTERNAL},
							{5, &SYNCCMD_EXTEDGE},
							{6, &SYNCCMD_EXTLEVEL},
							{14, &SYNCCMD_SOFTEDGE},
							{15, &SYNCCMD_SOFTLEVEL}};
	// Pointers are compared, not contents, so an offered slot has to refer to the shared pattern
	// constant itself; an index missing from the map must give null.
	for (int i = 0; i < TAVOCMD_SYNCSLOTCOUNT; ++i)
		EXPECT_EQ(offered.count(i) ? offered.at(i) : nullptr, cmd.get_synccmd_slot(i))
			<< tavocmd_syncslots[i].name;
	EXPECT_EQ(nullptr, cmd.get_synccmd_slot(72));
	// The row stores a pointer to member, so it yields the field of whichever object it is applied
	// to.
	EXPECT_EQ(&cmd.synccmd_softstart_alt, &(cmd.*tavocmd_syncslots[71].member));
	EXPECT_STREQ("synccmd_tdiinternal", tavocmd_syncslots[23].name);

	// The recovery timer exists, manual reset, not set.
	ASSERT_NE(nullptr, cmd.recovertimer);
	// This wait has to time out first. After setevent, an auto-reset timer would satisfy just one
	// of the two waits below.
	EXPECT_EQ(SYNC_WAIT_TIMEOUT, cmd.recovertimer->wait(20));
	cmd.recovertimer->setevent();
	EXPECT_EQ(SYNC_WAIT_OBJECT_0, cmd.recovertimer->wait(0));
	EXPECT_EQ(SYNC_WAIT_OBJECT_0, cmd.recovertimer->wait(0)); // still set: manual reset
}

/* A timing object that reports its deletion. */
struct countedtiming : timinginfo
{
	// Keeps a reference to the counter, so the counter must outlive the object.
	explicit countedtiming(int &deleted) : deleted(deleted) {}
	// Runs when the object is deleted through a timinginfo pointer, since the base destructor is
	// virtual.
	~countedtiming() override { ++deleted; }
	int &deleted;
};

// Fills several owning pointers and command buffers, then lets the object go out of scope. Only
// the timing object is counted; for the arrays a wrong or repeated release would show up as a
// crash or in a memory checker.
TEST(tavocmd_table, destruction_releases_what_it_owns)
{
	int deleted = 0;
	for (int i = 0; i < 3; ++i) {
		TAVO_COMMAND cmd;
		// Ownership passes to cmd, whose destructor deletes the object; the test must not.
		cmd.timinginfo = new countedtiming(deleted);
		cmd.sha_presets = new TAVOCMD_AREAPRESET[2]();
		cmd.sva_presets = new TAVOCMD_AREAPRESET[1]();
		cmd.cds_sum1 = new int32_t[16]();
		cmd.cds_sum2 = new int32_t[16]();
		cmd.cds_store = new uint8_t[64]();
		// Commands with buffers of their own.
		cmd.MBS.init_pattern(4096);
		cmd.DXS.support_step(4096, 4, 4);
		cmd.OSS_ch.set_channel_count(3);
		cmd.OTP_ch.set_channel_count(3);
		cmd.CEG_ch.set_channel_count(2);
		cmd.AET_ch.set_channel_count(2);
		cmd.SHA.append_support_text("F", "H", nullptr);
		cmd.SPX.support_mode(1, 2, 4, 0);
	}
	// One deletion for each of the three rounds: a lower count would mean a leak, a higher one a
	// second deletion.
	EXPECT_EQ(3, deleted);
	{
		TAVO_COMMAND bare; // no setup ran: the commands and the timer only
	}
}

TEST(tavocmd_table, trigger_patterns)
{
	struct match_case
	{
		SYNCCMD state;
		const SYNCCMD *pattern;
		int match;
	} cases[] = {
		{{{'E', 'E', 0, 0, 0}, 2}, &SYNCCMD_EXTEDGE, 1},
		{{{'E', 'L', 0, 0, 0}, 2}, &SYNCCMD_EXTEDGE, 0},
		{{{'E', 'E', 0, 0, 0}, 1}, &SYNCCMD_EXTEDGE, 0},       // another source
		{{{'E', 'L', 'I', 0, 0}, 2}, &SYNCCMD_EXTEDGE_NOEMD, 1}, // "EMD" open
		{{{'E', 0, 0, 0, 0}, 1}, &SYNCCMD_EXTEDGE_TOLVI, 1},    // any source
		{{{'N', 0, 0, 0, 0}, 0}, &SYNCCMD_INTERNAL, 1},
		{{{'W', 0, 0, 0, 'U'}, 2}, &SYNCCMD_SHIFTROI_EXTBURST, 1},
		{{{'W', 0, 0, 0, 'E'}, 2}, &SYNCCMD_SHIFTROI_EXTBURST, 0},
		{{{'X', 'Y', 'Z', 'V', 'W'}, 3}, &SYNCCMD_NONAMD, 1},
		{{{'E', 'E', 0, 0, 0}, 2}, nullptr, 0},
	};
	for (const match_case &c : cases)
		EXPECT_EQ(c.match, c.state.match(c.pattern))
			<< c.state.letters[0] << c.state.letters[1] << c.state.source;
}

} // namespace
