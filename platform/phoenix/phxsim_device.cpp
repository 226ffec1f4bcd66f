// The CoaXPress device space of a simulated channel, as PHX_ControlRead and
// PHX_ControlWrite on PHX_REGISTER_DEVICE reach it: the bootstrap registers
// (values big-endian on the wire, the device texts as bytes), the camera's
// acquisition start and stop registers, and from the bootstrap's
// iidc2Address on the IIDC2 camera model, whose words travel big-endian too
// while its text registers pass as they are; before all of them the
// camera's setting words in the window the FireBird board maps them to,
// their words big-endian on the wire as well.
#include <string.h>

#include "iidc2sim.h"
#include "phxsim_model.h"

namespace phxsim {

namespace {

// Bootstrap registers of the device (the standard's addresses).
enum : uint32_t {
	STANDARD = 0x0000,
	REVISION = 0x0004,
	XMLMANIFESTSELECTOR = 0x000C,
	IIDC2ADDRESS = 0x001C,
	ACQSTARTADDRESS = 0x300C,
	ACQSTOPADDRESS = 0x3010,
	CONNECTIONRESET = 0x4000,
	CONTROLPACKETSIZEMAX = 0x400C,
	STREAMPACKETSIZEMAX = 0x4010,
	CONNECTIONCONFIG = 0x4014,
	CONNECTIONCONFIGDEFAULT = 0x4018,
	TESTMODE = 0x401C,
	TESTERRORCOUNTSELECTOR = 0x4020,
	USERID = 0x20C0,
	IIDC2SPAN = 0x01000000,
};

const struct {
	uint32_t address;
	uint32_t bytes;
} texts_of_device[] = {
	{ 0x2000, 32 }, { 0x2020, 32 }, { 0x2040, 48 }, { 0x2070, 32 }, { 0x20B0, 16 }, { 0x20C0, 16 }, { 0, 0 },
};

bool in_iidc2(const channel &c, uint32_t a)
{
	return c.iidc2 && c.iidc2address && a >= c.iidc2address && a - c.iidc2address < IIDC2SPAN;
}

// Text register holding `a`: its start, or 0.
uint32_t text_at(const channel &c, uint32_t a)
{
	for (const auto &t : c.textsize) {
		if (a >= t.first && a < t.first + t.second)
			return t.first;
	}
	return 0;
}

bool word_known(const channel &c, uint32_t w)
{
	return c.words.count(w) || w == c.acqstart || w == c.acqstop || w == CONNECTIONRESET;
}

uint32_t word_value(channel &c, uint32_t w)
{
	if (w == c.acqstart)
		return (uint32_t)c.acqwrites[0];
	if (w == c.acqstop)
		return (uint32_t)c.acqwrites[1];
	auto it = c.words.find(w);
	return it == c.words.end() ? 0 : it->second;
}

etStat from_camera(int32_t r)
{
	if (r >= 0)
		return PHX_OK;
	return r == (int32_t)0x83002000 ? PHX_ERROR_CXP_INVALID_CONTROL : PHX_ERROR_REFUSED;
}

// Turns one word around (host order <-> the wire's).
void turn_word(uint8_t *w)
{
	uint8_t t = w[0];
	w[0] = w[3];
	w[3] = t;
	t = w[1];
	w[1] = w[2];
	w[2] = t;
}

// Turns each whole word of `bytes` that is not camera text around.
void swap_words(channel &c, uint32_t address, uint8_t *bytes, uint32_t count)
{
	const uint64_t absolute = c.iidc2->get_registerbase() + (address - c.iidc2address);
	for (uint32_t i = 0; i + 4 <= count; i += 4) {
		if (!c.iidc2->is_text(absolute + i))
			turn_word(bytes + i);
	}
}

// Turns every whole word of `bytes` around.
void swap_all(uint8_t *bytes, uint32_t count)
{
	for (uint32_t i = 0; i + 4 <= count; i += 4)
		turn_word(bytes + i);
}

} // namespace

void device_setup(channel &c)
{
	c.words[STANDARD] = 0xC0A79AE5u;
	c.words[REVISION] = 0x00010000u;
	c.words[XMLMANIFESTSELECTOR] = 0;
	c.words[IIDC2ADDRESS] = 0;
	for (uint32_t a = 0x3000; a <= 0x301C; a += 4)
		c.words[a] = 0;
	c.words[ACQSTARTADDRESS] = c.acqstart;
	c.words[ACQSTOPADDRESS] = c.acqstop;
	for (uint32_t a = 0x4004; a <= 0x403C; a += 4)
		c.words[a] = 0;
	c.words[CONTROLPACKETSIZEMAX] = 256;
	c.words[STREAMPACKETSIZEMAX] = 8192;
	for (int i = 0; texts_of_device[i].bytes; i++) {
		c.textsize[texts_of_device[i].address] = texts_of_device[i].bytes;
		c.texts[texts_of_device[i].address] = std::string();
	}
}

etStat control_read(channel &c, uint32_t address, uint8_t *buffer, uint32_t &count)
{
	if (count == 0)
		return PHX_OK;
	if ((uint64_t)address + count > 0x100000000ull)
		return PHX_ERROR_CXP_INVALID_CONTROL;
	if (c.ssw && c.ssw->handles(address, count)) {
		const int32_t r = c.ssw->read(address, buffer, count);
		if (r < 0) {
			count = 0;
			return from_camera(r);
		}
		swap_all(buffer, count);
		return PHX_OK;
	}
	if (in_iidc2(c, address)) {
		const int32_t r = c.iidc2->read(address - c.iidc2address, buffer, count, 0);
		if (r < 0) {
			count = 0;
			return from_camera(r);
		}
		swap_words(c, address, buffer, count);
		return PHX_OK;
	}
	for (uint32_t i = 0; i < count; i++) {
		const uint32_t a = address + i;
		if (uint32_t t = text_at(c, a)) {
			const std::string &text = c.texts[t];
			buffer[i] = a - t < text.size() ? (uint8_t)text[a - t] : 0;
			continue;
		}
		const uint32_t w = a & ~3u;
		if (!word_known(c, w)) {
			count = i;
			return PHX_ERROR_CXP_INVALID_CONTROL;
		}
		if (w == CONNECTIONRESET && c.resetpending > 0) {
			// Still resetting: the link does not answer.
			c.resetpending--;
			count = i;
			return PHX_ERROR_TIMEOUT;
		}
		const uint32_t v = w == CONNECTIONRESET ? 0 : word_value(c, w);
		buffer[i] = (uint8_t)(v >> (8 * (3 - (a & 3))));
	}
	return PHX_OK;
}

etStat control_write(channel &c, uint32_t address, const uint8_t *buffer, uint32_t &count)
{
	if (count == 0)
		return PHX_OK;
	if ((uint64_t)address + count > 0x100000000ull)
		return PHX_ERROR_CXP_INVALID_CONTROL;
	if (c.ssw && c.ssw->handles(address, count)) {
		std::vector<uint8_t> bytes(buffer, buffer + count);
		swap_all(bytes.data(), count);
		const int32_t r = c.ssw->write(address, bytes.data(), count);
		if (r < 0)
			count = 0;
		return from_camera(r);
	}
	if (in_iidc2(c, address)) {
		std::vector<uint8_t> bytes(buffer, buffer + count);
		swap_words(c, address, bytes.data(), count);
		const int32_t r = c.iidc2->write(address - c.iidc2address, bytes.data(), count, 0);
		if (r < 0)
			count = 0;
		return from_camera(r);
	}
	if (uint32_t t = text_at(c, address)) {
		if (t != USERID || address + count > t + c.textsize[t]) {
			count = 0;
			return PHX_ERROR_CXP_INVALID_CONTROL;
		}
		std::string &text = c.texts[t];
		if (text.size() < c.textsize[t])
			text.resize(c.textsize[t], 0);
		memcpy(&text[address - t], buffer, count);
		return PHX_OK;
	}
	if ((address & 3) || (count & 3)) {
		count = 0;
		return PHX_ERROR_CXP_INVALID_CONTROL;
	}
	for (uint32_t i = 0; i < count; i += 4) {
		const uint32_t a = address + i;
		const uint32_t v = (uint32_t)buffer[i] << 24 | (uint32_t)buffer[i + 1] << 16 | (uint32_t)buffer[i + 2] << 8 |
				   buffer[i + 3];
		if (a == c.acqstart) {
			c.acqwrites[0]++;
		} else if (a == c.acqstop) {
			c.acqwrites[1]++;
		} else if (a == CONNECTIONRESET) {
			if (v & 1) {
				c.words[CONNECTIONCONFIG] = c.words[CONNECTIONCONFIGDEFAULT];
				c.resetpending = c.resetreads;
			}
		} else if (a == CONNECTIONCONFIG || a == TESTMODE || a == TESTERRORCOUNTSELECTOR || a == XMLMANIFESTSELECTOR) {
			c.words[a] = v;
		} else {
			count = i;
			return PHX_ERROR_CXP_INVALID_CONTROL;
		}
	}
	return PHX_OK;
}

bool device_peek(channel &c, uint32_t address, uint32_t &value)
{
	if (in_iidc2(c, address))
		return c.iidc2->peek(c.iidc2->get_registerbase() + (address - c.iidc2address), value);
	if (!word_known(c, address & ~3u))
		return false;
	value = word_value(c, address & ~3u);
	return true;
}

bool device_poke(channel &c, uint32_t address, uint32_t value)
{
	if (in_iidc2(c, address))
		return c.iidc2->poke(c.iidc2->get_registerbase() + (address - c.iidc2address), value);
	c.words[address & ~3u] = value;
	return true;
}

} // namespace phxsim
