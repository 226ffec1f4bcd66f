// Feeds the TAVO command objects arbitrary camera replies. The first byte
// sets the options (suffix, leading "?", list or no-value replies, range
// form); the rest is the reply, read by every class's query-reply and
// range-reply reader and set-reply check, by text2time and by the pixel-mask
// decoder, and the values taken over are written back as texts.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "TAVOCMD.h"

namespace {

// Builds one object of each listed class under a common name, so that a single reply meets all of
// their readers. The suffix goes to every class but cmd_SDHV, which is built from the name alone.
// The returned vector owns the objects.
std::vector<std::unique_ptr<command>> make_commands(const char *name, const char *suffix)
{
	std::vector<std::unique_ptr<command>> c;
	c.emplace_back(new cmd_noparam(0x0, name, suffix));
	c.emplace_back(new cmd_char(0x2, name, suffix));
	c.emplace_back(new cmd_long(0x4, name, suffix));
	c.emplace_back(new cmd_hexlong(0x0, name, suffix));
	c.emplace_back(new cmd_real(0x80, name, suffix));
	c.emplace_back(new cmd_time(0x4, name, suffix));
	c.emplace_back(new cmd_text(0x0, 16, name, suffix));
	c.emplace_back(new cmd_textlist(0x8, 3, name, suffix));
	c.emplace_back(new cmd_char_ch(0x8, name, suffix));
	c.emplace_back(new cmd_long_ch(0x100, name, suffix));
	c.emplace_back(new cmd_time_ch(0x8, name, suffix));
	c.emplace_back(new cmd_textlist_ch(0x8, 4, name, suffix));
	c.emplace_back(new cmd_rgblong(0x4, name, suffix));
	c.emplace_back(new cmd_long2(0x2, name, suffix));
	c.emplace_back(new cmd_long4(0x400, name, suffix));
	c.emplace_back(new cmd_long5(0x40000, name, suffix));
	c.emplace_back(new cmd_long_real(0x40000, name, suffix));
	c.emplace_back(new cmd_SDHV(0x30404, name));
	return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	uint8_t options = data[0];
	// The reply in a block of its exact size, so that a read past it shows.
	size_t n = size - 1;
	// The extra byte holds the terminator, so an input of only the options byte (n = 0) still
	// gives a valid empty string.
	std::unique_ptr<char[]> reply(new char[n + 1]);
	memcpy(reply.get(), data + 1, n);
	reply[n] = 0;
	// The length ends at the first zero byte, so the readers given a length and those given only
	// the pointer see the same end. Bytes after a zero still reach the binary loops below, which
	// read from data.
	int length = (int)strnlen(reply.get(), n);

	// The set is made twice because the name matters too: once with an optional suffix, once with
	// a name that contains a space.
	auto commands = make_commands("ABC", options & 0x01 ? "/1" : "");
	auto named = make_commands("WBL L", "");
	for (auto &c : named)
		commands.push_back(std::move(c));
	commands.emplace_back(new cmd_SAR);
	commands.emplace_back(new cmd_MBS);
	commands.emplace_back(new cmd_DXS);
	commands.emplace_back(new cmd_LTD);
	commands.emplace_back(new cmd_DMX);
	commands.emplace_back(new cmd_ADS);
	commands.emplace_back(new cmd_AMD);
	// Kept out of the list because support_adj() is called on it; the cmd_ADS in the list reads
	// the same reply without that call.
	cmd_ADS adjust;
	adjust.support_adj();

	char text[512];
	// The objects are new for each input, so options set here do not carry over to the next one.
	// They are set before the readers run, since they are there to change how the reply is read.
	for (auto &c : commands) {
		if (options & 0x02)
			c->add_textbits(COMMAND_TEXT_QUESTIONREPLY);
		if (options & 0x04)
			c->add_exchange(COMMAND_EXCHANGE_LISTREPLY);
		if (options & 0x08)
			c->add_exchange(COMMAND_EXCHANGE_NOVALUE);
		if (options & 0x10)
			c->add_textbits(COMMAND_TEXT_ROUNDSTEP);
		if (cmd_real *r = dynamic_cast<cmd_real *>(c.get()))
			r->support_range(-1e6, 1e6, options & 0x20 ? 1e-9 : 0.5);
		if (cmd_time *t = dynamic_cast<cmd_time *>(c.get()))
			t->set_decimal_fraction_unit(options & 0x40 ? -8 : 0);
		// The targets 1, 2 and 0 are spread over the classes against a count of 2; without this
		// bit the objects keep what their constructors set.
		if (options & 0x80) {
			if (auto *ch = dynamic_cast<cmd_char_ch *>(c.get()))
				ch->set_channel_count(2), ch->set_target_channel(1);
			if (auto *ch = dynamic_cast<cmd_long_ch *>(c.get()))
				ch->set_channel_count(2), ch->set_target_channel(2);
			if (auto *ch = dynamic_cast<cmd_real_ch *>(c.get()))
				ch->set_channel_count(2), ch->set_target_channel(1);
			if (auto *ch = dynamic_cast<cmd_textlist_ch *>(c.get()))
				ch->set_channel_count(2), ch->set_target_channel(0);
		}
		if (auto *t = dynamic_cast<cmd_text *>(c.get()))
			t->set_accept_E5(options & 0x20);
		c->interpret_response(reply.get(), length);
		c->check_response(reply.get());
		c->is_query_text(reply.get());
		// The cursor is taken anew for each form, so that each of the four forms reads the reply
		// from its start.
		for (int form = 0; form <= 3; ++form) {
			c->set_rangeform(form);
			const char *cursor = reply.get();
			c->interpret_queryrange_response(cursor);
		}
		// The writers come after the readers, so they format whatever values the reply left in the
		// object.
		c->get_reply_text(text, sizeof text);
		c->get_defaultsetting_text(text, sizeof text);
		c->get_query_text(text, sizeof text);
		c->get_queryrange_text(text, sizeof text);
	}
	adjust.interpret_response(reply.get(), length);
	adjust.get_reply_text(text, sizeof text);

	const char *cursor = reply.get();
	double t = text2time(cursor);
	time2text(t, text, sizeof text);
	// The third argument runs from 0 to -23: options 0x1F is 31, and 31 % 24 gives -7.
	time2decimalfraction(t, -(int)(options % 24), text, sizeof text);
	cursor = reply.get();
	_getnumber(cursor);

	cmd_DXS dxs;
	dxs.support_step(4096, 4, 4);
	dxs.set_value(reply.get());
	std::vector<unsigned char> wanted(4096 * 4, 0);
	// 7 shares no factor with 16384, so no two bytes land on the same place: bytes 0, 1, 2 go to
	// 0, 7, 14, and byte 2341 wraps to 3.
	for (size_t i = 0; i < n && i < wanted.size(); ++i)
		wanted[i * 7 % wanted.size()] = (unsigned char)data[1 + i];
	std::vector<char> code(dxs.get_textcapacity());
	dxs.get_submit_text(code.data(), (int)code.size(), wanted.data());
	// The text just formed is read back by the same object, after the raw reply was read above.
	dxs.set_value(code.data());
	dxs.is_allzero_command(reply.get());

	cmd_MBS mbs;
	// The argument stays within 1 to 4096: n = 0 gives 1, n = 4095 gives 4096 and n = 4096 gives 1
	// again.
	mbs.init_pattern(1 + (int)(n % 4096));
	// Bytes are taken in pairs, and an odd last one is dropped. The signed first byte times 37
	// spans -4736 to 4699, which passes the pattern length at both ends; the second is cut to 0 to
	// 63.
	for (size_t i = 0; i + 1 < n; i += 2)
		mbs.set_region((int8_t)data[1 + i] * 37, data[2 + i] % 64);
	for (int number = 0; number < 64; ++number) {
		// Each block gets a fresh buffer of the stated capacity. A result not above the block's
		// number ends the loop, so a result of 0 stops it at the first block.
		std::vector<char> block(mbs.get_textcapacity());
		if (mbs.get_submit_text(block.data(), (int)block.size(), number) <= number)
			break;
	}
	cmd_MBS::interpret_pattern_length(reply.get(), length);
	return 0;
}
