// Feeds the FPS command objects arbitrary camera answers. The first byte
// sets the options (option text, range kind, mode lines, emulation, model
// variants); the rest holds answers, one a line, each read by every class's
// query-answer reader, acknowledgement check and range-answer reader and
// written back as texts. The values taken over then drive the frame-rate,
// bit-depth and record rules of sensor information objects of the window
// and tap families, which read camera values as they stand.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "fpsfactories.h"

namespace {

void read_answer(fpscommand &c, const char *answer, int length, int kind)
{
	c.interpret_response(answer, length);
	c.check_response(answer);
	c.is_query_text(answer);
	c.queryrange_kind = kind;
	const char *cursor = answer;
	c.interpret_queryrange_response(cursor);
	char text[64];
	c.get_defaultsetting_text(text, sizeof text);
	c.get_query_text(text, sizeof text);
	c.get_queryrange_text(text, sizeof text);
	if (auto *l = dynamic_cast<fcmd_char *>(&c))
		l->get_reply_text(text, sizeof text);
	else if (auto *n = dynamic_cast<fcmd_long *>(&c))
		n->get_reply_text(text, sizeof text);
	else if (auto *x = dynamic_cast<fcmd_real *>(&c))
		x->get_reply_text(text, sizeof text);
	else if (auto *w = dynamic_cast<fcmd_FDHV *>(&c))
		w->get_reply_text(text, sizeof text);
}

void ask_rules(fpssensorinfo &s, uint8_t options)
{
	s.set_ccvalue(2, options & 0x10 ? 1 : 0);
	s.set_ccvalue(3, options & 0x20 ? 1 : 0);
	s.enable_emu_panoramicmode(options & 0x40);
	double fps;
	int a, b, c, d;
	OUTPUTDATAINFO r;
	s.get_minframerate(fps);
	s.get_maxframerate(fps);
	s.get_bitdepth(a);
	s.get_outputdatainfo(r);
	s.get_subarrayinfo(a, b, c, d);
	s.get_fixedgain_value();
	s.is_support_binning(s.fpscmd.SPX()->get_value());
	s.is_enable_camerasubarray();
	s.is_enable_independent_bin();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	const uint8_t options = data[0];
	// Each answer (one a line) in a block of its exact size, so that a read
	// past it shows.
	std::vector<std::unique_ptr<char[]>> answers;
	std::vector<int> lengths;
	for (size_t begin = 1; begin <= size;) {
		size_t end = begin;
		while (end < size && data[end] != '\n')
			++end;
		const size_t n = end - begin;
		std::unique_ptr<char[]> answer(new char[n + 1]);
		memcpy(answer.get(), data + begin, n);
		answer[n] = 0;
		lengths.push_back((int)strnlen(answer.get(), n));
		answers.push_back(std::move(answer));
		begin = end + 1;
	}
	const char *option = options & 0x01 ? "/2" : "";
	const int kind = (options >> 1) & 3;

	std::vector<std::unique_ptr<fpscommand>> commands;
	commands.emplace_back(new fcmd_char(0x30404, "SMD", option));
	commands.emplace_back(new fcmd_long(0x30404, "FVW", option));
	commands.emplace_back(new fcmd_real(0x80, "TMP", option));
	commands.emplace_back(new fcmd_FDHV("FDV"));
	commands.emplace_back(new fcmd_long(0, "WBL L", option));
	for (size_t i = 0; i < answers.size(); ++i)
		for (auto &c : commands)
			read_answer(*c, answers[i].get(), lengths[i], kind);

	// The answer read by the commands of models whose rules use the values.
	std::unique_ptr<fpssensorinfo> objects[] = {
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K91016DK_41(7)),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K78425DK_51(options & 0x80 ? 254 : 249)),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K59289DK_51(263)),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K91016DK_44v31()),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K82193DK_81(options & 0x80 ? 248 : 247)),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K13021DK_80(0)),
		std::unique_ptr<fpssensorinfo>(new_fpssensorinfo_K22374D_70(184)),
	};
	for (auto &s : objects) {
		if (!s)
			continue;
		for (size_t i = 0; i < answers.size(); ++i)
			for (fpscommand *c : s->fpscmd.command)
				read_answer(*c, answers[i].get(), lengths[i], kind);
		ask_rules(*s, options);
	}
	return 0;
}
