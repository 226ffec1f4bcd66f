/*
 * The pending-command protocol as the view's flush consumes it: priority
 * texts, the order of stacked commands, the region-reset form, the area
 * resend after a binning of 16 and the range re-query of "FBL".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TAVOCMD.h"

namespace {

/*
 * The view's flush: priority texts until none, then stacked commands until
 * none, each "sent" (value confirmed, forced resend cleared) with the
 * binning watch after it. Answers the names in the order they went out.
 */
std::vector<std::string> flush(TAVO_COMMAND &cmd)
{
	std::vector<std::string> sent;
	char text[64];
	while (cmd.get_priorty_stacked_command(text, sizeof text))
		sent.push_back(text);
	cmd.update_stacked_command();
	command *c = nullptr;
	while (cmd.get_stacked_command(c)) {
		if (cmd_long *l = dynamic_cast<cmd_long *>(c))
			l->set_value(l->get_stackvalue());
		else if (cmd_char *ch = dynamic_cast<cmd_char *>(c))
			ch->set_value(ch == &cmd.SAR_char ? 'R' : ch->get_stackvalue());
		else if (c == &cmd.SAR) {
			int32_t x, y, w, h, b;
			cmd.SAR.get_value(x, y, w, h, b);
			cmd.SAR.set_value(x, y, w, h, b);
		} else if (c == &cmd.MBS)
			cmd.MBS.set_stackflag(0);
		c->remove_exchange(COMMAND_EXCHANGE_FORCED);
		std::string name = c->get_name();
		sent.push_back(c == &cmd.SAR_char ? "SAR R" : name);
		cmd.update_stacked_command();
		if (sent.size() > 40)
			break;
	}
	return sent;
}

void area(TAVO_COMMAND &cmd)
{
	for (cmd_long *c : {&cmd.SHO, &cmd.SHW, &cmd.SVO, &cmd.SVW})
		c->support_range(0, 2048, 4, 0);
	cmd.SHW.set_value(2048);
	cmd.SVW.set_value(2048);
}

TEST(tavocmd_pending, widths_that_shrink_go_before_their_offsets)
{
	struct width_case
	{
		int32_t camerawidth;
		std::vector<std::string> order;
	} cases[] = {
		{2048, {"SHW", "SHO", "SVW", "SVO"}}, // shrinks: width first
		{512, {"SHO", "SHW", "SVW", "SVO"}},  // grows: offset first; the vertical width shrinks
	};
	for (const width_case &c : cases) {
		TAVO_COMMAND cmd;
		area(cmd);
		cmd.SHW.set_value(c.camerawidth);
		cmd.SHW.set_stackvalue(1024);
		cmd.SHO.set_stackvalue(512);
		cmd.SVW.set_stackvalue(1024);
		cmd.SVO.set_stackvalue(8);
		EXPECT_EQ(c.order, flush(cmd)) << c.camerawidth;
	}
}

TEST(tavocmd_pending, sub_array_mode_is_left_before_the_area_changes)
{
	TAVO_COMMAND cmd;
	area(cmd);
	cmd.optflags2 |= OPTFLAGS2_SMD_PRIORITY;
	cmd.SMD.support("NA");
	cmd.SMD.set_value('A');
	cmd.SMD.set_stackvalue('A');
	cmd.SHO.set_stackvalue(512);
	char text[64];
	ASSERT_EQ(1, cmd.get_priorty_stacked_command(text, sizeof text));
	EXPECT_STREQ("SMD N", text);
	EXPECT_EQ('N', cmd.SMD.get_cameravalue());
	EXPECT_EQ(1, cmd.SMD.is_pending());
	EXPECT_EQ('A', cmd.SMD.get_stackvalue());
	EXPECT_EQ(0, cmd.get_priorty_stacked_command(text, sizeof text));
	EXPECT_EQ((std::vector<std::string>{"SHO", "SMD"}), flush(cmd));
	EXPECT_EQ('A', cmd.SMD.get_cameravalue());

	// Without room for the text nothing changes.
	TAVO_COMMAND tight;
	area(tight);
	tight.optflags2 |= OPTFLAGS2_SMD_PRIORITY;
	tight.SMD.set_value('A');
	tight.SHO.set_stackvalue(512);
	EXPECT_EQ(0, tight.get_priorty_stacked_command(text, 5));
	EXPECT_EQ('A', tight.SMD.get_cameravalue());
	// A model without the priority, or a camera not in sub-array mode, needs none.
	tight.SMD.set_value('N');
	EXPECT_EQ(0, tight.get_priorty_stacked_command(text, sizeof text));
	tight.optflags2 = 0;
	tight.SMD.set_value('A');
	EXPECT_EQ(0, tight.get_priorty_stacked_command(text, sizeof text));
}

TEST(tavocmd_pending, area_goes_out_again_after_binning_16)
{
	TAVO_COMMAND cmd;
	area(cmd);
	cmd.optflags4 |= OPTFLAGS4_SAR_STACK_RULE;
	cmd.sensorkind = 14; // binning from "SPX"
	cmd.SPX.support_mode(1, 2, 4, 16, 0);
	cmd.SPX.set_value(16);
	EXPECT_TRUE(flush(cmd).empty());
	EXPECT_TRUE(cmd.optflags4 & OPTFLAGS4_BINNING16_SEEN);
	cmd.SPX.set_value(1);
	EXPECT_EQ((std::vector<std::string>{"SHO", "SHW", "SVO", "SVW"}), flush(cmd));
	EXPECT_FALSE(cmd.optflags4 & OPTFLAGS4_BINNING16_SEEN);
	EXPECT_TRUE(flush(cmd).empty());

	// Without the rule the binning is not watched.
	TAVO_COMMAND plain;
	area(plain);
	plain.sensorkind = 14;
	plain.SPX.set_value(16);
	plain.update_stacked_command();
	plain.SPX.set_value(1);
	EXPECT_TRUE(flush(plain).empty());

	// With the rule a stacked sensor mode goes before the area.
	cmd.SMD.support("NA");
	cmd.SMD.set_stackvalue('A');
	cmd.SVO.set_stackvalue(16);
	EXPECT_EQ((std::vector<std::string>{"SMD", "SVO"}), flush(cmd));
}

TEST(tavocmd_pending, order_of_the_other_stacked_commands)
{
	TAVO_COMMAND cmd;
	cmd.SSM.set_stackvalue('N');
	cmd.ESC.set_stackvalue('P');
	cmd.TMD.set_stackvalue('I');
	cmd.AMD.set_stackvalue('E');
	cmd.OBN.set_stackvalue(2);
	cmd.SMD.set_stackvalue('S');
	cmd.MBS.init_pattern(16);
	cmd.MBS.set_stackflag(1);
	cmd.SAR.set_stackvalue(0, 0, 320, 240, 1); // smaller: the region is reset first
	EXPECT_EQ((std::vector<std::string>{"MBS", "SMD", "SAR R", "SAR", "SSM", "OBN", "AMD", "TMD", "ESC"}),
		  flush(cmd));

	// A region that covers the camera's goes out without the reset.
	cmd.SAR.set_stackvalue(0, 0, 640, 480, 1);
	EXPECT_EQ((std::vector<std::string>{"SAR"}), flush(cmd));

	// Model 6 sends its sensor mode before "AMD" 'E' unless the mode is 'I' or 'O'.
	struct model6_case
	{
		char smd, amd;
		std::vector<std::string> order;
	} cases[] = {
		{'S', 'E', {"SMD", "AMD", "EMD"}},
		{'I', 'E', {"AMD", "SMD", "EMD"}},
		{'S', 'N', {"AMD", "SMD", "EMD"}},
	};
	for (const model6_case &c : cases) {
		TAVO_COMMAND m6;
		m6.cameramodel = 6;
		m6.SMD.set_stackvalue(c.smd);
		m6.AMD.set_stackvalue(c.amd);
		m6.EMD.set_stackvalue('L');
		EXPECT_EQ(c.order, flush(m6)) << c.smd << c.amd;
	}
}

TEST(tavocmd_pending, range_of_fbl_asked_again)
{
	TAVO_COMMAND cmd;
	command *c = nullptr;
	EXPECT_EQ(0, cmd.get_stacked_command_to_queryrange(c));
	cmd.FBL.add_textbits(COMMAND_TEXT_VIEWMARK);
	ASSERT_EQ(1, cmd.get_stacked_command_to_queryrange(c));
	EXPECT_EQ(&cmd.FBL, c);
}

} // namespace
