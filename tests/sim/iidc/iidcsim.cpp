// The simulated IIDC camera's registers, its capture state and frame
// requests, its stream, and the injected faults.
#include "iidcsim.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr uint32_t CSR = 0xF0F00000u;
constexpr uint32_t REG_STATE = CSR + 0x634;
constexpr uint32_t REG_REQUEST = CSR + 0x61C;
constexpr uint32_t REG_BUNDLE = CSR + 0x3054;
constexpr uint32_t REG_BASICINQ = CSR + 0x400;
constexpr uint32_t REG_ENDIAN = CSR + 0x630;
constexpr uint32_t REG_SPLITVIEW = CSR + 0x3100;
constexpr uint32_t REG_VIEWSIZE = CSR + 0x3114;
constexpr uint32_t ENDIAN_SWITCH = 0x00400000u;
constexpr uint32_t ENDIAN_HOSTORDER = 0x00800000u;
constexpr uint32_t REG_TRIGGER = CSR + 0x830;
constexpr uint32_t REG_SOFTTRIGGER = CSR + 0x62C;
constexpr uint32_t REG_FOCUS = 0xF0F10100u;
constexpr uint32_t READY = 0x40000000u;
constexpr uint32_t CAPTURING = 0xC0000000u;

// Addresses of the maker's unlock words: the camera takes them and keeps
// nothing a read would show.
bool is_unlock(uint32_t a)
{
	return a == 0xF0F01000u || a == 0xF0F01004u || a == 0xF0E00000u || a == 0xF0E00010u || a == 0xF0F10000u ||
	       a == 0xF0F04C00u;
}

uint32_t float_word(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

// The 0 for the packed coding does not reach a size: imagebytes_locked tests for that coding first
// and computes the row as w / 2 * 3.
uint32_t bytes_per_pixel(uint32_t coding)
{
	switch (coding) {
	case 0x02000000u:
	case 0x05000000u:
		return 2;
	case 0x04000000u:
		return 3;
	case 0x0B000000u:
		return 0; // 12 bits packed: see row_bytes
	case 0x06000000u:
		return 6;
	default:
		return 1;
	}
}

} // namespace

iidcsim::iidcsim(const iidcsim_config &config)
	: m_config(config), m_statedelay(config.statedelay_ms), m_freerunning(config.freerunning),
	  m_commandframes(config.datacommand_frames)
{
	seed();
}

// Each of the upper three hex digits becomes one character, and a non-zero lowest digit adds a
// letter: 0x4100 gives "4.10", 0x4102 gives "4.10.B". The 15 letters cover digits 1 to 15 exactly,
// so the index stays in range.
std::string iidcsim::version() const
{
	static const char letters[] = "ABCDEFGHJKLMNPR";
	const uint16_t b = m_config.bcddevice;
	char t[16];
	snprintf(t, sizeof t, "%c.%c%c", '0' + ((b >> 12) & 0xF), '0' + ((b >> 8) & 0xF), '0' + ((b >> 4) & 0xF));
	std::string s = t;
	if (b & 0xF) {
		s += '.';
		s += letters[(b & 0xF) - 1];
	}
	return s;
}

// Fills the register store from the configuration. It takes no lock, as only the constructor calls
// it, before anyone else can hold the object.
void iidcsim::seed()
{
	auto &r = m_regs;
	const iidcsim_config &c = m_config;
	r[CSR + 0x000] = 0x80000000u;
	r[CSR + 0x100] = 0x81000000u;
	r[CSR + 0x19C] = c.modeinq;
	for (int i = 0; i < 32; i++) {
		// Mode 0 is the top bit, so 0xF0000000 seeds modes 0 to 3. Modes not offered get no block,
		// and imagebytes_locked then answers 0 for them.
		if (!(c.modeinq & (0x80000000u >> i)))
			continue;
		const uint32_t b = block(i);
		// Pointers are stored as word offsets from 0xF0000000. Adding 0x10000000 wraps in 32 bits
		// and removes that base: block 0 at 0xF0F08000 becomes 0x00F08000, and a quarter of that
		// is 0x3C2000.
		r[CSR + 0x2E0 + 4 * (uint32_t)i] = (b + 0x10000000u) / 4;
		// The size halves with i & 3, so mode 4 starts again at full size. A size that would shift
		// down to 0 is held at 1: a height of 8 gives 8, 4, 2, 1.
		const uint32_t w = (uint32_t)(c.width >> (i & 3)) ? (uint32_t)(c.width >> (i & 3)) : 1;
		const uint32_t h = (uint32_t)(c.height >> (i & 3)) ? (uint32_t)(c.height >> (i & 3)) : 1;
		r[b + 0x00] = w << 16 | h;
		r[b + 0x04] = 8u << 16 | 1u;
		r[b + 0x08] = 0;
		r[b + 0x0C] = w << 16 | h;
		r[b + 0x10] = c.coding;
		r[b + 0x14] = c.codinginq;
		r[b + 0x4C] = 0;
		r[b + 0x7C] = 0;
	}
	r[CSR + 0x400] = c.basicinq;
	r[CSR + 0x404] = c.hiinq;
	r[CSR + 0x408] = c.loinq;
	r[CSR + 0x40C] = 0;
	r[CSR + 0x480] = 0x3C0400u;

	// Features: brightness, gain and the optical filter raw; shutter,
	// frame rate and trigger delay able to go absolute; temperature with
	// its target. Absolute blocks lie in node space at 0xF0F02000 on.
	const uint32_t present = 0x80000000u, absinq = 1u << 30, readout = 1u << 27, onoff = 1u << 26,
		       autoinq = 1u << 25, manual = 1u << 24, on = 0x82000000u;
	r[CSR + 0x500] = present | readout | onoff | manual | (0u << 12) | 4095u;
	r[CSR + 0x800] = on | 100u;
	r[CSR + 0x51C] = present | absinq | readout | onoff | manual | (1u << 12) | 4095u;
	r[CSR + 0x81C] = on | 100u;
	// Word offset of the absolute block: 0x3C0800 * 4 + 0xF0000000 is 0xF0F02000, where the three
	// floats below lie. The pointers at 0x73C and 0x734 work the same way, so a moved block needs
	// its pointer changed too.
	r[CSR + 0x71C] = 0x3C0800u;
	r[0xF0F02000u] = float_word(0.0001f);
	r[0xF0F02004u] = float_word(10.0f);
	r[0xF0F02008u] = float_word(0.01f);
	r[CSR + 0x520] = present | readout | manual | 255u;
	r[CSR + 0x820] = on;
	r[CSR + 0x52C] = present | readout | onoff | autoinq | manual | (2532u << 12) | 2832u;
	r[CSR + 0x82C] = on | (2782u << 12) | 2982u;
	r[CSR + 0x53C] = present | absinq | readout | manual | (1u << 12) | 100u;
	r[CSR + 0x83C] = 0xC2000000u;
	r[CSR + 0x73C] = 0x3C0840u;
	r[0xF0F02100u] = float_word(1.0f);
	r[0xF0F02104u] = float_word(100.0f);
	r[0xF0F02108u] = float_word(30.0f);
	r[CSR + 0x534] = present | absinq | readout | manual | 4095u;
	r[CSR + 0x834] = on;
	r[CSR + 0x734] = 0x3C0880u;
	r[0xF0F02200u] = float_word(0.0f);
	r[0xF0F02204u] = float_word(1.0f);
	r[0xF0F02208u] = float_word(0.0f);
	r[CSR + 0x58C] = present | onoff | manual;
	r[CSR + 0x88C] = on;

	r[CSR + 0x530] = c.triggerinq;
	r[CSR + 0x830] = 0x80000000u;
	r[CSR + 0x604] = 0;
	if (c.splitview) {
		const uint32_t w = (uint32_t)c.width, h = (uint32_t)c.height;
		r[REG_SPLITVIEW] = 0x80000000u;
		r[CSR + 0x3104] = 2;
		r[CSR + 0x3108] = 0;
		r[CSR + 0x310C] = h / 2;
		r[CSR + 0x3110] = w << 16 | h;
		r[REG_VIEWSIZE] = w << 16 | (h / 2);
		r[CSR + 0x3118] = 8u << 16 | 1u;
		r[CSR + 0x311C] = 0;
	}
	if (!c.defects.empty()) {
		r[0xF0E010C0u] = 1u << 26;
		// The entry count sits in the low half and the kind in the high half; each entry after it
		// packs the column high and its value low.
		r[0xF0E01100u] = (uint32_t)c.defects.size() | c.defectkind << 16;
		for (size_t i = 0; i < c.defects.size(); i++)
			r[0xF0E01104u + 4 * (uint32_t)i] = (uint32_t)c.defects[i].first << 16 | c.defects[i].second;
	}
	if (c.strobes > 0) {
		r[CSR + 0x40C] = 1u << 28;
		r[CSR + 0x48C] = 0x80000000u;
		uint32_t present = 0;
		// At most four connectors are seeded, whatever the configuration asks for. Connector 0 is
		// the top bit of the presence word, so three connectors give 0xE0000000.
		for (int n = 0; n < c.strobes && n < 4; n++) {
			const uint32_t k = (uint32_t)n;
			present |= 0x80000000u >> n;
			r[CSR + 0x1300 + 4 * k] = 1u << 25;
			r[CSR + 0x1400 + 4 * k] = 0;
			r[CSR + 0x1500 + 4 * k] = 0x80000000u;
			r[CSR + 0x1530 + 4 * k] = 0;
			r[CSR + 0x1540 + 4 * k] = 0xFC00F001u;
			r[CSR + 0x1580 + 0x20 * k] = float_word(0.0f);
			r[CSR + 0x1584 + 0x20 * k] = float_word(1.0f);
			r[CSR + 0x1588 + 0x20 * k] = float_word(0.0f);
			r[CSR + 0x1590 + 0x20 * k] = float_word(0.0002f);
			r[CSR + 0x1594 + 0x20 * k] = float_word(1.0f);
			r[CSR + 0x1598 + 0x20 * k] = float_word(0.0002f);
		}
		r[CSR + 0x1200] = present;
		r[CSR + 0x3090] = 0x80000001u;
		r[CSR + 0x30A0] = 0x80000000u;
	}
	r[CSR + 0x11E4] = 0;
	r[REG_FOCUS] = 0;
	r[CSR + 0x3000] = c.footer;
	r[CSR + 0x3004] = 0;
	r[CSR + 0x3050] = 0;
	r[REG_BUNDLE] = 0;
	// Comes last so that a model's own registers replace the seeded values at the same address.
	for (const auto &kv : c.registers)
		r[kv.first] = kv.second;
}

// Frame 1, offset 2 gives 14 + 13 + 5 = 32. Along a frame the bytes repeat every 256 offsets, and
// neighbouring frames differ by 13 at each offset.
uint8_t iidcsim::pattern(int64_t frame, int64_t offset)
{
	return (uint8_t)((offset * 7 + frame * 13 + 5) & 0xFF);
}

std::vector<uint8_t> iidcsim::footer(int64_t frame, uint32_t bytes)
{
	std::vector<uint8_t> f(bytes, 0);
	uint8_t head[8];
	const uint32_t n = (uint32_t)frame, mark = 0xF00DF00Du;
	memcpy(head, &n, 4);
	memcpy(head + 4, &mark, 4);
	// Bytes from 8 on hold 0xA0 + i, so byte 8 is 0xA8. A footer shorter than 8 bytes simply cuts
	// the head off.
	for (uint32_t i = 0; i < bytes; i++)
		f[i] = i < 8 ? head[i] : (uint8_t)(0xA0 + i);
	return f;
}

std::vector<uint8_t> iidcsim::footer(int64_t frame, uint32_t bytes, int layout)
{
	std::vector<uint8_t> f = footer(frame, bytes);
	// Layout 3 writes up to byte 19, hence the limit of 20. The limit holds for layout 1 too,
	// though that one ends at byte 15; a shorter footer keeps its plain content.
	if (bytes < 20 || (layout != 1 && layout != 3))
		return f;
	const uint32_t us = stamp_microseconds(frame);
	// Frame 0 has counter 1000 (0x03E8) and stamp 1. Layout 3 then puts E8 03 00 00 01 00 5A 5A at
	// byte 12, and layout 1 puts 00 00 03 E8 00 01 5A 5A at byte 8.
	const uint16_t words[3] = { (uint16_t)(us & 0xFFFF), stamp_frame(frame), 0x5A5A };
	if (layout == 3) {
		const uint16_t le[4] = { words[0], (uint16_t)(us >> 16), words[1], words[2] };
		for (int i = 0; i < 4; i++) {
			f[12 + 2 * i] = (uint8_t)(le[i] & 0xFF);
			f[13 + 2 * i] = (uint8_t)(le[i] >> 8);
		}
	} else {
		const uint16_t be[4] = { (uint16_t)(us >> 16), words[0], words[1], words[2] };
		for (int i = 0; i < 4; i++) {
			f[8 + 2 * i] = (uint8_t)(be[i] >> 8);
			f[9 + 2 * i] = (uint8_t)(be[i] & 0xFF);
		}
	}
	return f;
}

int iidcsim::current_mode() const
{
	auto it = m_regs.find(CSR + 0x604);
	const uint32_t v = it == m_regs.end() ? 0 : it->second;
	// The mode number is in the top three bits, so 0x40000000 is mode 2. Mode 8 does not fit there
	// and has a code of its own, which the shift would turn into mode 0.
	return v == 0x01000000u ? 8 : (int)(v >> 29);
}

// The caller must hold m_lock. The size follows the registers as they stand now, so a write to the
// mode, size or coding register changes the next frame built. The default camera gives 64 * 2 * 8
// = 1024 bytes.
uint32_t iidcsim::imagebytes_locked() const
{
	const uint32_t b = block(current_mode());
	auto size = m_regs.find(b + 0x0C);
	auto coding = m_regs.find(b + 0x10);
	if (size == m_regs.end())
		return 0;
	const uint32_t codingword = coding == m_regs.end() ? 0 : coding->second;
	const uint32_t bpp = bytes_per_pixel(codingword);
	// Packed 12-bit samples take three bytes per pixel pair: a row of 64 pixels is 96 bytes.
	auto row = [&](uint32_t w) { return codingword == 0x0B000000u ? w / 2 * 3 : w * bpp; };
	auto split = m_regs.find(REG_SPLITVIEW);
	auto view = m_regs.find(REG_VIEWSIZE);
	if (split != m_regs.end() && (split->second & 1) && view != m_regs.end()) {
		// Both views, one after the other.
		const uint32_t w = view->second >> 16, h = view->second & 0xFFFF;
		return 2 * row(w) * h;
	}
	const uint32_t w = size->second >> 16, h = size->second & 0xFFFF;
	return row(w) * h;
}

// Needs a 16-bit coding in the current mode, a camera that offers the switch, and a switch not yet
// set to host order. A camera without the switch sends its samples in the plain pattern order.
bool iidcsim::bigendian_locked() const
{
	auto inq = m_regs.find(REG_BASICINQ);
	auto order = m_regs.find(REG_ENDIAN);
	const uint32_t b = block(current_mode());
	auto coding = m_regs.find(b + 0x10);
	const bool wide = coding != m_regs.end() && (coding->second == 0x05000000u || coding->second == 0x06000000u);
	return wide && inq != m_regs.end() && (inq->second & ENDIAN_SWITCH) &&
	       (order == m_regs.end() || !(order->second & ENDIAN_HOSTORDER));
}

int iidcsim::softwaretrigger_locked() const
{
	auto it = m_regs.find(REG_TRIGGER);
	const uint32_t v = it == m_regs.end() ? 0 : it->second;
	// Bit 25 must be set and bits 21-23 must all be 1; bits 16-19 then tell the two kinds apart.
	// 0x82E00000 gives 1 and 0x82EF0000 gives 2.
	if (!(v & (1u << 25)) || ((v >> 21) & 7) != 7)
		return 0;
	return ((v >> 16) & 0xF) == 15 ? 2 : 1;
}

uint32_t iidcsim::footerbytes_locked() const
{
	// A negative override means none is set, so an override of 0 is a real choice: frames without
	// a footer.
	if (m_footeroverride >= 0)
		return (uint32_t)m_footeroverride;
	auto it = m_regs.find(CSR + 0x3000);
	return it == m_regs.end() ? 0 : (it->second & 0xFFFF);
}

uint32_t iidcsim::imagebytes() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return imagebytes_locked();
}

uint32_t iidcsim::footerbytes() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return footerbytes_locked();
}

void iidcsim::record(char kind, uint32_t address, uint32_t bytes, uint32_t value, int result)
{
	m_log.push_back({ kind, address, bytes, value, result, std::chrono::steady_clock::now() });
}

// Returns the error of the first fault that is due, or 0. A fault matches when its address lies
// anywhere in the transfer, so one on 0x634 also hits a block read that starts at 0x630 and spans
// it. With skip 1 and count 2 the first matching transfer passes, the next two fail and later ones
// pass; a negative count does not run out.
int iidcsim::take_fault(std::vector<fault> &faults, uint32_t address, uint32_t bytes)
{
	for (fault &f : faults) {
		if (f.address < address || f.address >= address + (bytes ? bytes : 1) || f.count == 0)
			continue;
		if (f.skip > 0) {
			// A skipped fault does not end the search, so a later entry for the same address can
			// still fail this transfer.
			f.skip--;
			continue;
		}
		if (f.count > 0)
			f.count--;
		return f.error;
	}
	return 0;
}

// Reading has side effects: it can move the capture state on, make a frame available and count
// down a busy register. The caller holds m_lock.
uint32_t iidcsim::read_word(uint32_t address)
{
	if (address == REG_STATE) {
		// No timer runs. A delayed state change happens only when this register is read after the
		// delay, so until such a read stream() and capturing() still see the old state.
		if (m_state != m_target && m_statedelay >= 0 &&
		    std::chrono::steady_clock::now() - m_targetwhen >= std::chrono::milliseconds(m_statedelay))
			m_state = m_target;
		uint32_t ready = 0;
		if (m_state == CAPTURING) {
			const int soft = softwaretrigger_locked();
			// In free run the frame appears at the poll, not with time. An edge trigger blocks
			// this, so only fires or add_frames() supply frames; a software start blocks it until
			// its first fire.
			if (m_freerunning && m_available == 0 && (soft == 0 || (soft == 2 && m_softstarted)))
				m_available = 1;
			// The count shares the word with the state bits, so it is capped at the 12 bits it
			// owns.
			ready = (uint32_t)(m_available > 0xFFF ? 0xFFF : m_available);
		}
		return m_state | ready;
	}
	auto busy = m_busy.find(address);
	auto it = m_regs.find(address);
	uint32_t v = it == m_regs.end() ? 0 : it->second;
	// The readiness bit some cameras show once they capture.
	if (address == CSR + 0x11A0)
		return m_state == CAPTURING ? (v | 2u) : (v & ~2u);
	if (address == CSR + 0x1190)
		return (v & 0x07FFFFFFu) | m_config.darkcaps;
	if (address == CSR + 0x1198)
		return (v & 0x07FFFFFFu) | m_config.shadingcaps;
	// The age of a command is counted in frames, not time. Written when m_next is 10 with a
	// setting of 4, the command bits read as set until m_next reaches 14. Only the answer is
	// masked; the stored word keeps its bits. A register not yet written through write_word has no
	// entry and takes the normal path below.
	if ((address == CSR + 0x1194 || address == CSR + 0x119C) && m_commandat.count(address)) {
		const int64_t since = m_next - m_commandat[address];
		if (m_commandframes >= 0 && since >= m_commandframes)
			return v & ~0x80808080u;
		return v;
	}
	// set_busy(address, 2) makes two reads show bit 31 and every later one hide it. The entry
	// stays at 0, so the bit remains hidden even if a write sets it.
	if (busy != m_busy.end()) {
		if (busy->second > 0) {
			busy->second--;
			return v | 0x80000000u;
		}
		return v & ~0x80000000u;
	}
	return v;
}

// Caller holds m_lock. Addresses with behaviour of their own are handled first and most return
// early; whatever reaches the last line is just stored.
void iidcsim::write_word(uint32_t address, uint32_t value)
{
	if (is_unlock(address))
		return;
	if (address == REG_STATE) {
		// The write sets only the target. With a delay of 0 the state follows below at once,
		// otherwise read_word moves it on.
		m_target = value & 0xC0000000u;
		m_targetwhen = std::chrono::steady_clock::now();
		if (m_target == CAPTURING)
			m_focusatstart = m_regs[REG_FOCUS];
		else
			m_softstarted = false;
		if (m_statedelay == 0)
			m_state = m_target;
		// A stop drops ready frames and unread stream data at once, even while the state register
		// still reports capturing because of the delay.
		if (m_target != CAPTURING) {
			m_available = 0;
			m_stream.clear();
			m_offset = 0;
		}
		return;
	}
	if (address == REG_REQUEST) {
		if (value == 0x40000001u) {
			// A request is served even when no frame is ready; the check only keeps the count from
			// going negative.
			if (m_available > 0)
				m_available--;
			if (m_lose > 0) {
				m_lose--;
				// A lost frame still uses up its number, so the reader sees a gap: if frame 5 is
				// lost, the next one sent is 6. It does not become m_last either, so a resend
				// repeats the frame before it.
				m_next++;
			} else {
				send_frame(m_next++);
			}
		} else if (value == 0x80000000u && !m_last.empty()) {
			m_stream.push_back(m_last);
		}
		return;
	}
	if (address == REG_SOFTTRIGGER) {
		// One frame per fire while the camera waits for software triggers.
		const int soft = softwaretrigger_locked();
		// The mask ignores bit 2, so 0x80000004 also passes here, but the edge trigger takes only
		// the exact 0x80000000. The test uses the target state, so a fire during the start delay
		// counts.
		if ((value & 0xFFFFFFFBu) == 0x80000000u && m_target == CAPTURING) {
			if (soft == 1 && value == 0x80000000u)
				m_available++;
			else if (soft == 2)
				m_softstarted = true;
		}
		m_regs[address] = value;
		return;
	}
	if (address == REG_FOCUS && m_target == CAPTURING) {
		// Written while the capture starts: the capture runs with it.
		m_focusatstart = value;
	}
	// Notes the frame count from which read_word measures the command's age; the value itself is
	// stored by the last line.
	if (address == CSR + 0x1194 || address == CSR + 0x119C)
		m_commandat[address] = m_next;
	// A write to offset 0x7C of a mode block stores the prepared error bits in place of the value.
	// The next read thus shows the setting as finished, with the errors chosen by
	// set_value_setting_error().
	if (address >= block(0) && address < block(32) && (address & 0xFF) == 0x7C) {
		m_regs[address] = m_valueerror;
		return;
	}
	m_regs[address] = value;
}

// Builds one transfer from the registers as they are now and queues it for stream(). The caller
// holds m_lock and advances m_next.
void iidcsim::send_frame(int64_t frame)
{
	const uint32_t bundlereg = m_regs[REG_BUNDLE] & 0xFFFF;
	// Bundle values 0 and 1 both mean a single frame per transfer.
	const uint32_t bundle = bundlereg >= 2 ? bundlereg : 1;
	const uint32_t image = imagebytes_locked(), foot = footerbytes_locked();
	// Until switched to the host's order, 16-bit samples go big-endian.
	const uint32_t swap = bigendian_locked() ? 1 : 0;
	std::vector<uint8_t> t;
	t.reserve((size_t)(image + foot) * bundle);
	for (uint32_t k = 0; k < bundle; k++) {
		// Images are numbered across bundles: with a bundle of 4, request 3 carries images 12 to
		// 15, each followed by its own footer.
		const int64_t n = frame * bundle + k;
		for (uint32_t i = 0; i < image; i++)
			t.push_back(pattern(n, i ^ swap));
		const std::vector<uint8_t> f = footer(n, foot, m_config.footerlayout);
		t.insert(t.end(), f.begin(), f.end());
	}
	// The copy for a later resend must be taken before the move below empties `t`.
	m_last = t;
	m_stream.push_back(std::move(t));
}

int iidcsim::read(uint32_t address, uint8_t *data, uint32_t bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	const int err = take_fault(m_readfaults, address, bytes);
	uint32_t first = 0;
	// A faulted read leaves `data` untouched and skips read_word, so it uses up no busy count and
	// does not advance the state. Bytes beyond the last whole word are not filled.
	if (!err) {
		for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
			const uint32_t w = read_word(address + i);
			memcpy(data + i, &w, 4);
			if (i == 0)
				first = w;
		}
	}
	record('r', address, bytes, first, err);
	return err;
}

int iidcsim::write(uint32_t address, const uint8_t *data, uint32_t bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	const int err = take_fault(m_writefaults, address, bytes);
	uint32_t first = 0;
	// Taken before the fault is applied, so the log shows what a failed write tried to store;
	// writes_to() therefore lists failed writes as well.
	if (bytes >= 4)
		memcpy(&first, data, 4);
	if (!err) {
		for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
			uint32_t w;
			memcpy(&w, data + i, 4);
			write_word(address + i, w);
		}
	}
	record('w', address, bytes, first, err);
	return err;
}

int iidcsim::stream(uint8_t *data, uint32_t length)
{
	std::lock_guard<std::mutex> g(m_lock);
	int r;
	// Injected conditions come before real data, in the order stall, time-out, empty. With several
	// set, each runs out before the next begins, and queued frames stay intact meanwhile.
	if (m_stalls > 0) {
		m_stalls--;
		r = -EPIPE;
	} else if (m_timeouts > 0) {
		m_timeouts--;
		r = IIDCSIM_PENDING;
	} else if (m_empty > 0) {
		m_empty--;
		r = 0;
	} else if (m_stream.empty() && !(m_config.streaming && m_state == CAPTURING)) {
		r = IIDCSIM_PENDING;
	} else {
		// Reached with an empty queue only in streaming mode: the frame is made on the spot,
		// without a request and without touching m_available.
		if (m_stream.empty())
			send_frame(m_next++);
		const std::vector<uint8_t> &t = m_stream.front();
		const size_t left = t.size() - m_offset;
		// A read does not cross into the next frame. The default 1024 + 32 bytes read in pieces of
		// 512 come as 512, 512 and 32.
		const size_t n = left < length ? left : length;
		memcpy(data, t.data() + m_offset, n);
		m_offset += n;
		if (m_offset >= t.size()) {
			m_stream.pop_front();
			m_offset = 0;
		}
		r = (int)n;
	}
	record('b', 0, length, 0, r);
	return r;
}

// Returns the capture to idle and drops pending data, but the registers, the frame numbering and
// m_last live on; the store is not seeded again.
void iidcsim::reset_device()
{
	std::lock_guard<std::mutex> g(m_lock);
	record('R', 0, 0, 0, 0);
	m_state = m_target = READY;
	m_available = 0;
	m_stream.clear();
	m_offset = 0;
	if (m_failredetect > 0) {
		m_failredetect--;
		m_redetected = false;
	} else {
		m_redetected = true;
	}
}

// Drops queued data, including a half-read frame, while the capture state and the count of ready
// frames stay as they are.
void iidcsim::reset_endpoint()
{
	std::lock_guard<std::mutex> g(m_lock);
	record('E', 0, 0, 0, 0);
	m_stream.clear();
	m_offset = 0;
}

bool iidcsim::redetected() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_redetected;
}

// Shows the stored word without read_word's effects: no busy countdown and no live capture state,
// which is kept outside the store.
uint32_t iidcsim::get(uint32_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	auto it = m_regs.find(address);
	return it == m_regs.end() ? 0 : it->second;
}

// Bypasses write_word, so setting the state, request or trigger address here starts nothing.
// Registers that are looked up on use, such as size or bundle, take effect with the next frame.
void iidcsim::set(uint32_t address, uint32_t value)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_regs[address] = value;
}

// Takes no lock itself, because set() does and the mutex is not recursive.
void iidcsim::set_float(uint32_t address, float value)
{
	set(address, float_word(value));
}

// `error` is returned exactly as given, so pass a negative errno: iidccam reports any value that
// is not negative as success.
void iidcsim::fail_reads(uint32_t address, int error, int count, int skip)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_readfaults.push_back({ address, error, count, skip });
}

void iidcsim::fail_writes(uint32_t address, int error, int count, int skip)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_writefaults.push_back({ address, error, count, skip });
}

void iidcsim::clear_faults()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_readfaults.clear();
	m_writefaults.clear();
}

void iidcsim::set_statedelay(int ms)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_statedelay = ms;
}

void iidcsim::set_freerunning(bool on)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_freerunning = on;
}

// Raises only the ready count in the state register; the image data is still built when a frame is
// requested.
void iidcsim::add_frames(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_available += n;
}

// Replaces what is left of an earlier setting and does not add to it, as do the other stream
// injections below.
void iidcsim::stream_timeouts(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_timeouts = n;
}

void iidcsim::empty_reads(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_empty = n;
}

void iidcsim::stall_stream(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_stalls = n;
}

void iidcsim::lose_frames(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_lose = n;
}

void iidcsim::set_busy(uint32_t address, int reads)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_busy[address] = reads;
}

void iidcsim::set_value_setting_error(uint32_t bits)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_valueerror = bits;
}

void iidcsim::fail_redetection(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_failredetect = n;
}

void iidcsim::set_datacommand_frames(int frames)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_commandframes = frames;
}

void iidcsim::set_footer_size(uint32_t bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_footeroverride = bytes;
}

std::vector<iidcsim::transfer> iidcsim::log() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_log;
}

std::vector<uint32_t> iidcsim::writes_to(uint32_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	std::vector<uint32_t> out;
	for (const transfer &t : m_log) {
		if (t.kind == 'w' && t.address == address)
			out.push_back(t.value);
	}
	return out;
}

int iidcsim::count(char kind, uint32_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	int n = 0;
	// Address 0 matches everything. Stream reads and resets are logged with address 0, so those
	// kinds are counted without giving one.
	for (const transfer &t : m_log)
		n += t.kind == kind && (address == 0 || t.address == address) ? 1 : 0;
	return n;
}

void iidcsim::clear_log()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_log.clear();
}

// Counts requests, lost frames included, and a bundle counts once however many images it holds; a
// resend adds nothing.
int64_t iidcsim::frames_sent() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_next;
}

// After a delayed start this stays false until the state register has been read once the delay is
// over.
bool iidcsim::capturing() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_state == CAPTURING;
}

uint32_t iidcsim::focus_at_start() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_focusatstart;
}
