/*
 * The pending-command protocol: the order in which the view's flush sends
 * stacked commands, the text that leaves sub-array mode before an area
 * change, the range re-query of "FBL", and the resend of the area after a
 * binning of 16.
 */
#include "TAVOCMD.h"

#include <initializer_list>

namespace {

bool pending(const command &c)
{
	return c.is_pending();
}

/* The area commands also count when only their resend is forced. */
bool area_pending(const command &c)
{
	return c.is_pending() || c.is_forced();
}

} // namespace

int TAVO_COMMAND::get_priorty_stacked_command(char *text, int size)
{
	if (!area_pending(SHO) && !area_pending(SHW) && !area_pending(SVO) && !area_pending(SVW))
		return 0;
	if (!(optflags2 & OPTFLAGS2_SMD_PRIORITY) || SMD.get_cameravalue() != 'A')
		return 0;
	char stacked = SMD.get_stackvalue();
	// Without room for the text nothing changes: the area would follow without leaving sub-array mode.
	if (SMD.get_submit_text(text, size, 'N') != 1)
		return 0;
	SMD.set_value('N');
	if (stacked != 'N')
		SMD.set_stackvalue(stacked); // the mode goes out again after the area
	return 1;
}

int TAVO_COMMAND::get_stacked_command(command *&cmd)
{
	bool sho = area_pending(SHO), shw = area_pending(SHW), svo = area_pending(SVO), svw = area_pending(SVW);
	if (sho || shw || svo || svw) {
		// A width that shrinks goes out before its offset, one that grows after it.
		if ((optflags4 & OPTFLAGS4_SAR_STACK_RULE) && pending(SMD))
			cmd = &SMD;
		else if (shw)
			cmd = sho && !(SHW.get_stackvalue() < SHW.get_cameravalue()) ? (command *)&SHO : &SHW;
		else if (sho)
			cmd = &SHO;
		else if (svw)
			cmd = svo && !(SVW.get_stackvalue() < SVW.get_cameravalue()) ? (command *)&SVO : &SVW;
		else
			cmd = &SVO;
		return 1;
	}
	if (pending(MBS)) {
		cmd = &MBS;
		return 1;
	}
	if (cameramodel == 6) {
		if (pending(SMD) && pending(AMD)) {
			char smd = SMD.get_stackvalue();
			cmd = smd != 'I' && smd != 'O' && AMD.get_stackvalue() == 'E' ? (command *)&SMD : &AMD;
			return 1;
		}
		for (command *c : {(command *)&SMD, (command *)&AMD, (command *)&EMD}) {
			if (pending(*c)) {
				cmd = c;
				return 1;
			}
		}
	} else if (pending(SMD)) {
		cmd = &SMD;
		return 1;
	}
	if (pending(SAR)) {
		if (SAR.is_need_submit_SAR_R()) {
			SAR.sent_SAR_R();
			cmd = &SAR_char;
		} else {
			cmd = &SAR;
		}
		return 1;
	}
	for (command *c : {(command *)&SSM, (command *)&OBN, (command *)&AMD, (command *)&TMD, (command *)&ESC}) {
		if (pending(*c)) {
			cmd = c;
			return 1;
		}
	}
	return 0;
}

int TAVO_COMMAND::get_stacked_command_to_queryrange(command *&cmd)
{
	if (!(FBL.get_textbits() & COMMAND_TEXT_VIEWMARK))
		return 0;
	cmd = &FBL;
	return 1;
}

void TAVO_COMMAND::update_stacked_command()
{
	if (!(optflags4 & OPTFLAGS4_SAR_STACK_RULE))
		return;
	int h = 0, v = 0;
	get_binning(h, v);
	if (h == 16) {
		optflags4 |= OPTFLAGS4_BINNING16_SEEN;
	} else if (optflags4 & OPTFLAGS4_BINNING16_SEEN) {
		optflags4 &= (uint8_t)~OPTFLAGS4_BINNING16_SEEN;
		for (command *c : {(command *)&SHO, (command *)&SHW, (command *)&SVO, (command *)&SVW})
			c->add_exchange(COMMAND_EXCHANGE_FORCED);
	}
}
