/*
 * The trigger description of the command set: the current trigger state as
 * a SYNCCMD, the sensor trigger type the model's slots give for it, and the
 * per-scheme tests that read whichever commands carry the trigger mode.
 */
#include "TAVOCMD.h"

#include <initializer_list>

#include "qThread_querycamera.h"

// Reduces the trigger commands to a few answers that the rest of the command set works with. The
// current letters and source form a state, which is matched against the model's slots in a fixed
// priority to find the sensor trigger type. The internal, edge, level and pulse tests instead
// switch on triggerscheme to choose the commands to read. A new scheme must be entered in each of
// them, since the defaults are 1 for internal and 0 for the others. Exposure overlap and the frame
// and trigger intervals depend on these tests.
void TAVO_COMMAND::get_current_synccmd(SYNCCMD &state) const
{
	const cmd_char *letters[5] = {&AMD, &EMD, &TMD, &LSM, &WMD};
	// An unsupported command gives the letter 0. The order is fixed: index 0 must remain AMD,
	// which the source rule below reads.
	for (int i = 0; i < 5; ++i)
		state.letters[i] = letters[i]->is_supported() ? letters[i]->get_value() : 0;

	bool by_esc = (optflags3 & OPTFLAGS3_SOFTTRIGGER_BY_ESC) != 0;
	switch (triggersource) {
	case 0:
	case 1: {
		// AMD 'T' has its own flag for the choice by ESC; the other modes share the general one.
		// Without the flag the source is 0.
		bool f = state.letters[0] == 'T' ? (optflags3 & OPTFLAGS3_SOFTTRIGGER_BY_ESC_TDI) != 0 : by_esc;
		state.source = f ? (ESC.is_same('P') ? 3 : 1) : 0;
		break;
	}
	case 2:
	case 4:
		state.source = by_esc && ESC.is_same('P') && PMD.is_same('S') && PSC.is_same('I') ? 3 : 1;
		break;
	case 3:
		state.source = by_esc && ESC.is_same('P') && PMD.is_same('S') && PSC.is_same('M') ? 3 : 2;
		break;
	default:
		break; // master pulse: the caller's source stands
	}
	// This comes last because it overrides whatever source was chosen above, for any
	// triggersource.
	if ((optflags26 & OPTFLAGS26_MASTERPULSE_BY_ESC) && ESC.is_same('P'))
		state.source = 3;
}

int TAVO_COMMAND::get_sensortriggertype(int) const
{
	// The source is preset to 0 because get_current_synccmd may leave it as it came.
	SYNCCMD s = {{0, 0, 0, 0, 0}, 0};
	get_current_synccmd(s);
	// The type of the first of these slots whose pattern the state matches; 0 for none.
	auto first = [&](std::initializer_list<int> slots) {
		// The list order is the priority. The first matching slot ends the search, and if its type
		// is 0 the caller goes on as though nothing had matched.
		for (int n : slots) {
			if (s.match(get_synccmd_slot(n)))
				return (int)tavocmd_syncslots[n].triggertype;
		}
		return 0;
	};
	int k = sensorkind;
	int t = triggersource;
	char smd = SMD.get_value();
	int code = 0;

	// These sensors never reach the general groups: without a match they get 36. The kinds 21 and
	// 22 below continue with the general groups instead.
	if (k == 38 || (k == 12 && smd == 'B')) {
		code = first({32, 33, 34});
		return code ? code : 36;
	}
	if (k == 21 && smd == 'B') {
		if ((code = first({39, 36, 41})))
			return code;
	} else if (k == 22 && smd == 'B') {
		if ((code = first({35, 32, 34})))
			return code;
	} else if (k == 7) {
		if (qThread_querycamera::is_camera_model(CAI_T.get_text(), "K1946-41SF-09C355") && smd == 'I')
			return 2;
	} else if (k == 41) {
		return 2;
	}
	if ((code = first({23, 24, 25, 27, 20, 21, 22, 26, 28, 30, 29, 31})))
		return code; // TDI
	// For source 4 the special slots have to come before the general ones of the same mode, which
	// could otherwise match first.
	if (t == 4 && (code = first({46, 47})))
		return code;
	if ((code = first({44, 42, 43, 45})))
		return code; // light sheet
	if (t == 4 && (code = first({53, 54})))
		return code;
	if ((code = first({48, 49, 50, 51, 52})))
		return code; // split view
	if ((code = first({61, 62})))
		return code; // shift ROI
	if (t == 4 && (code = first({59, 60})))
		return code;
	if ((code = first({55, 56, 57, 58})))
		return code; // dual beam
	// The remaining slots depend on the source. Sources other than 3, 4 and 5 have no list and end
	// with 2, as does a state without a match.
	if (t == 4)
		code = first({14, 15, 16, 17, 18, 19, 71});
	else if (t == 3)
		code = first({5, 6, 7, 12, 8, 9, 10, 11, 13, 70});
	else if (t == 5)
		code = first({65, 66, 67, 68, 63, 64, 69});
	return code ? code : 2;
}

namespace {

/* AMD 'T' and 'X' hand the trigger to "TMD"; otherwise internal is "AMD" 'N'. */
int rule_T(const TAVO_COMMAND &c)
{
	if (c.AMD.is_same('T') || c.AMD.is_same('X'))
		return c.TMD.is_readable() && c.TMD.is_same('I');
	return c.AMD.get_value() == 'N';
}

/* The pulse (synchronous readout) trigger by the acquire mode. */
int rule_P(const TAVO_COMMAND &c)
{
	switch (c.AMD.get_value()) {
	case 'E':
		return c.EMD.get_value() == 'S';
	case 'T':
	case 'X':
		// An unreadable TMD counts as a pulse trigger here and as not internal in rule_T, so the
		// two rules never both claim that state.
		return !c.TMD.is_readable() || c.TMD.is_same('E');
	case 'W':
		return c.WMD.get_value() == 'R';
	default:
		return 0;
	}
}

/* Light-sheet and split-view modes carry the trigger in "LSM" or "WMD"; -1 for the other modes. */
int rule_L(const TAVO_COMMAND &c, char letter)
{
	switch (c.AMD.get_value()) {
	case 'L':
	case 'D':
		return c.LSM.get_value() == letter;
	case 'W':
		return c.WMD.get_value() == letter;
	default:
		return -1;
	}
}

bool amd_ee(const TAVO_COMMAND &c, char emd)
{
	return c.AMD.get_value() == 'E' && c.EMD.get_value() == emd;
}

bool amd_is_ee(const TAVO_COMMAND &c, char emd)
{
	return c.AMD.is_same('E') && c.EMD.is_same(emd);
}

} // namespace

int TAVO_COMMAND::is_triggersource_internal() const
{
	switch (triggerscheme) {
	case 3:
	case 4:
		return AMD.get_value() == 'I';
	case 5:
	case 7:
	case 8:
	case 9:
		return rule_T(*this);
	case 6:
		return 1;
	case 10:
		// With internallinerate set, TMD 'I' no longer makes the source internal; only AMD 'N'
		// does.
		if (internallinerate)
			return AMD.get_value() == 'N';
		return AMD.get_value() == 'N' || TMD.get_value() == 'I';
	case 11:
		return AMD.get_registeredvalue() == 'N';
	case 13:
		if (!AMD.is_supported())
			return 1;
		[[fallthrough]]; // otherwise as scheme 14
	case 14:
		return SMD.is_same('D') ? 1 : AMD.is_same('N');
	case 17: {
		int r = rule_L(*this, 'I');
		// A negative answer means that AMD itself decides. Zero is a real no from LSM or WMD and
		// must not fall through to AMD.
		return r >= 0 ? r : AMD.get_value() == 'N';
	}
	case 19:
		return AMD.get_value() == 'N' || TMD.get_value() == 'I';
	case 12:
	case 15:
	case 16:
	case 18:
	case 20:
	case 21:
		return AMD.get_value() == 'N';
	default:
		return 1;
	}
}

int TAVO_COMMAND::is_triggeractive_edge() const
{
	switch (triggerscheme) {
	case 3:
	case 4:
	case 12:
		return AMD.get_value() == 'E';
	case 5:
	case 7:
	case 8:
	case 16:
	case 18:
	case 20:
		return amd_ee(*this, 'E');
	case 9:
		// Only scheme 9 also counts EMD 'T' as an edge trigger.
		return amd_ee(*this, 'E') || amd_ee(*this, 'T');
	case 13:
	case 15:
		return AMD.is_supported() && amd_is_ee(*this, 'E');
	case 14:
		return SMD.is_same('D') ? 0 : amd_is_ee(*this, 'E');
	case 17: {
		int r = rule_L(*this, 'E');
		return r >= 0 ? r : amd_ee(*this, 'E');
	}
	case 21:
		return AMD.is_same('E');
	default:
		return 0;
	}
}

int TAVO_COMMAND::is_triggeractive_level() const
{
	switch (triggerscheme) {
	case 5:
	case 7:
	case 8:
	case 9:
	case 16:
	case 18:
	case 20:
		return amd_ee(*this, 'L');
	case 13:
	case 15:
		return AMD.is_supported() && amd_is_ee(*this, 'L');
	case 14:
		return SMD.is_same('D') ? 0 : amd_is_ee(*this, 'L');
	case 17: {
		int r = rule_L(*this, 'L');
		return r >= 0 ? r : amd_ee(*this, 'L');
	}
	case 21:
		return AMD.is_same('L');
	default:
		return 0;
	}
}

int TAVO_COMMAND::is_triggeractive_pulse() const
{
	switch (triggerscheme) {
	case 5:
	case 7:
	case 8:
	case 9:
	case 16:
	case 17:
	case 18:
	case 20:
		return rule_P(*this);
	case 10:
	case 19:
		// In scheme 19, AMD 'T' with TMD 'I' is both pulse and internal, so the order in which a
		// caller asks the tests matters.
		return AMD.is_same('T');
	case 14:
		return EMD.is_support('S') && !SMD.is_same('D') && amd_is_ee(*this, 'S');
	case 21:
		// This looks at the modes AMD supports, not at the one now set, so the answer does not
		// follow the current AMD letter.
		return AMD.is_support('R') && !AMD.is_support('E');
	default:
		return 0;
	}
}

int TAVO_COMMAND::is_triggermode_start() const
{
	// The start trigger is the letter 'S' in AMD, or in LSM or WMD when AMD hands over to them.
	// The scheme plays no part.
	if (!AMD.is_readable())
		return 0;
	if (AMD.is_same('S'))
		return 1;
	if ((AMD.is_same('L') || AMD.is_same('D')) && LSM.is_same('S'))
		return 1;
	return AMD.is_same('W') && WMD.is_same('S');
}

int TAVO_COMMAND::is_triggermode_multigate() const
{
	if (gatekind != 2)
		return 0;
	// Where EMD offers 'U', that mode must be set; otherwise gatekind 2 alone makes the trigger
	// multi-gate.
	if (EMD.is_support('U'))
		return EMD.is_same('U');
	return 1;
}

int TAVO_COMMAND::is_using_master_pulse() const
{
	return triggerscheme == 17 && (AMD.is_same('L') || AMD.is_same('D')) && (LSM.is_same('I') || LSM.is_same('S'));
}

int TAVO_COMMAND::is_subarray_available() const
{
	if (!SMD.is_settable() || !SMD.is_support('A'))
		return 0;
	// With this flag the answer changes with the trigger source, so it must be asked again after a
	// trigger change.
	if (optflags5 & OPTFLAGS5_SUBARRAY_INTERNAL_ONLY)
		return is_triggersource_internal();
	return 1;
}
