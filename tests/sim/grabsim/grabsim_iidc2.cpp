/*
 * The simulated grabber's IIDC2 side: the camera description it loads, the
 * register transfers it hands to the simulated camera, the acquisition
 * command it writes at capture start and stop (as the USB3 Vision grabber
 * does, at the camera's absolute addresses), and the footer of each frame:
 * in a record of its own, or in the frame's last row on a CoaXPress link
 * (its first in progressive readout run backward).
 */
#include "grabsim.h"

#include <stdlib.h>
#include <string.h>

#include "grabsim_settings.h"
#include "iidc2sim.h"

namespace {

// Absolute addresses the USB3 Vision grabber writes the acquisition with.
constexpr uint64_t ACQUISITION_COMMAND = 0xFFFFF203003Cull;
constexpr uint64_t IMAGE_BUFFER_MODE = 0xFFFFF203007Cull;

} // namespace

void grabsim::load_iidc2(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	load_ssw(reg, index, folder);
	std::string path = s.get_text("iidc2.camera");
	if (path.empty())
		return;
	if (path[0] != '/')
		path = folder + path;
	m_iidc2 = new iidc2sim;
	const std::string log = s.get_text("iidc2.translog");
	if (!log.empty())
		m_iidc2->set_logfile(log[0] == '/' ? log : folder + log);
	// A description that does not load leaves a camera without registers,
	// which a test sees as a camera that answers nothing.
	if (!m_iidc2->load(path, &m_iidc2error))
		fprintf(stderr, "grabsim: %s\n", m_iidc2error.c_str());
}

// The setting words of ssw.words: their windows answer before the camera's
// register space does.
void grabsim::load_ssw(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	const std::string words = s.get_text("ssw.words");
	if (words.empty())
		return;
	std::string state = s.get_text("ssw.state");
	if (!state.empty() && state[0] != '/')
		state = folder + state;
	const std::string unlock = s.get_text("ssw.unlock");
	m_ssw.reset(new sswregs);
	const std::string fill = s.get_text("ssw.originalmodel.fill");
	if (!m_ssw->load(words, state, !unlock.empty(), (uint32_t)strtoul(unlock.c_str(), nullptr, 0),
			 s.get_text("ssw.originalmodel"), s.get_text("ssw.window") == "firebird", fill.empty() ? 0 : fill[0]))
		fprintf(stderr, "grabsim: ssw.words is malformed\n");
	std::string list = s.get_text("ssw.readonly");
	for (size_t at = 0; at < list.size();) {
		const size_t comma = list.find(',', at);
		const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
		if (!item.empty())
			m_ssw->words().set_readonly((uint16_t)strtoul(item.c_str(), nullptr, 16));
		if (comma == std::string::npos)
			break;
		at = comma + 1;
	}
}

int grabsim::iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	if (m_ssw && (flags & 1) && m_ssw->handles(address, bytes))
		return m_ssw->read(address, data, bytes);
	if (!m_iidc2)
		return grabimpl::iidc2_getregister(address, data, bytes, timeout, flags);
	return m_iidc2->read(address, data, bytes, (uint32_t)flags, timeout);
}

int grabsim::iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	if (m_ssw && (flags & 1) && m_ssw->handles(address, bytes))
		return m_ssw->write(address, data, bytes);
	if (!m_iidc2)
		return grabimpl::iidc2_setregister(address, data, bytes, timeout, flags);
	return m_iidc2->write(address, data, bytes, (uint32_t)flags, timeout);
}

int grabsim::_setgetparam(void *param, int, int third)
{
	// The 40-byte record: size, id, kind, result; then the address (bits
	// 32-47 at 18, 0-31 at 20), the word count at 24 and the destination
	// at 32.
	uint8_t *rec = static_cast<uint8_t *>(param);
	uint32_t size = 0, id = 0;
	if (rec != nullptr) {
		memcpy(&size, rec, 4);
		memcpy(&id, rec + 4, 4);
	}
	if (rec == nullptr || size < 40 || id != 0x801081A2u || third != 2 || !m_iidc2)
		return (int)0x80000808;
	uint16_t high = 0;
	uint32_t low = 0, words = 0;
	void *buffer = nullptr;
	memcpy(&high, rec + 18, 2);
	memcpy(&low, rec + 20, 4);
	memcpy(&words, rec + 24, 4);
	memcpy(&buffer, rec + 32, sizeof(buffer));
	const int32_t r = m_iidc2->read((uint64_t)high << 32 | low, buffer, words * 4, 1);
	const int32_t result = r == 1 ? 1 : r;
	memcpy(rec + 12, &result, 4);
	return result;
}

int grabsim::iidc_precapture(int value)
{
	m_capturemode = value;
	return 1;
}

void grabsim::acquisition_start()
{
	if (!m_iidc2)
		return;
	// The camera's answers are not the capture's: a start it refuses shows
	// as frames that do not come.
	uint32_t one = 1;
	uint32_t command = (m_capturemode & 0xFF) == 1 ? 9 : 8;
	if ((m_capturemode & 0xFF) == 2)
		m_iidc2->write(IMAGE_BUFFER_MODE, &one, 4, 1);
	else
		m_iidc2->write(ACQUISITION_COMMAND, &command, 4, 1);
	m_acquiring = true;
	// Software triggers taken before the start deliver nothing.
	m_triggersused = m_iidc2->get_framegate().triggers;
}

bool grabsim::wait_iidc2_trigger()
{
	if (!m_iidc2)
		return true;
	for (;;) {
		const iidc2sim::framegate gate = m_iidc2->get_framegate();
		std::chrono::milliseconds pause(1);
		switch (gate.kind) {
		case iidc2sim::GATE_PERTRIGGER:
			if (gate.triggers > m_triggersused) {
				m_triggersused++;
				return true;
			}
			break;
		case iidc2sim::GATE_AFTERSTART:
			if (gate.triggers > m_triggersused)
				return true;
			break;
		case iidc2sim::GATE_MASTERPULSE: {
			// One frame a pulse; a pulse shorter than a millisecond
			// comes at the next one.
			const double ms = gate.interval * 1000;
			pause = std::chrono::milliseconds(ms >= 1 && ms < 60000 ? (long)ms : 1);
			std::unique_lock<std::mutex> l(m_runlock);
			return !m_wake.wait_for(l, pause, [this] { return m_stop; });
		}
		case iidc2sim::GATE_EXTERNAL:
			break;
		default:
			return true;
		}
		std::unique_lock<std::mutex> l(m_runlock);
		if (m_wake.wait_for(l, pause, [this] { return m_stop; }))
			return false;
	}
}

void grabsim::acquisition_stop()
{
	// The camera is told only when it was started: the stop hook also
	// runs for a start that failed before it.
	if (!m_iidc2 || !m_acquiring)
		return;
	m_acquiring = false;
	uint32_t stop = 1, off = 0;
	m_iidc2->write(ACQUISITION_COMMAND, &stop, 4, 1);
	if ((m_capturemode & 0xFF) == 2)
		m_iidc2->write(IMAGE_BUFFER_MODE, &off, 4, 1);
}

void grabsim::fill_footer(int frame)
{
	if (!m_iidc2 || !m_footers || m_footercount <= 0 || m_footerbytes <= 0)
		return;
	void *record = m_footers[frame % m_footercount];
	if (record)
		m_iidc2->make_footer(record, (uint32_t)m_footerbytes);
}

void grabsim::write_coaxfooter(uint8_t *frame, int64_t bytes)
{
	if (m_cameratype != 16 || !m_iidc2 || frame == nullptr)
		return;
	uint32_t mode = 0, size = 0;
	if (!m_iidc2->get_value("FOOTER MODE", mode) || mode != 1 || !m_iidc2->get_value("FOOTER SIZE", size) ||
	    size == 0)
		return;
	// Progressive readout run backward (image format 2: selector 16;
	// READOUT DIRECTION 2: register value 1) sends the footer first.
	uint32_t format = 0, direction = 0;
	const bool first = m_iidc2->get_value("IMAGE FORMAT SELECTOR", format) && format == 16 &&
			   m_iidc2->get_value("READOUT DIRECTION", direction) && direction == 1;
	const int frames = m_framesperbundle > 1 ? m_framesperbundle : 1;
	const int64_t perframe = bytes / frames;
	const int64_t rowbytes = m_rawrowbytes > 0 ? m_rawrowbytes : perframe / (m_height > 0 ? m_height : 1);
	if (rowbytes <= 0 || perframe < rowbytes)
		return;
	for (int k = 0; k < frames; k++) {
		// The camera's counters in the words of its CoaXPress footer: W4
		// and W5 the microsecond counter, W7 the frame counter, W12 and
		// W13 the camera stamp.
		uint8_t record[32];
		m_iidc2->make_footer(record, sizeof(record));
		const uint32_t time = (uint32_t)record[8] << 24 | (uint32_t)record[9] << 16 | (uint32_t)record[10] << 8 | record[11];
		uint16_t w[16] = {};
		w[4] = (uint16_t)(time >> 16);
		w[5] = (uint16_t)time;
		w[7] = (uint16_t)(record[12] << 8 | record[13]);
		w[13] = (uint16_t)(record[14] << 8 | record[15]);
		uint8_t *row = frame + (int64_t)k * perframe + (first ? 0 : perframe - rowbytes);
		const int64_t room = rowbytes < (int64_t)size ? rowbytes : (int64_t)size;
		uint8_t out[32] = {};
		if (m_streamtype.bits() == 8) {
			// A byte a pixel: the words most significant byte first.
			for (int i = 0; i < 16; i++) {
				out[2 * i] = (uint8_t)(w[i] >> 8);
				out[2 * i + 1] = (uint8_t)w[i];
			}
		} else if (m_streamtype.packedoutput) {
			// The words' nibbles, most significant first, three to a 12-bit
			// pixel, two pixels in three bytes (W0 to W14).
			for (int p = 0; p < 20; p++) {
				uint32_t px = 0;
				for (int j = 0; j < 3; j++) {
					const int nibble = 3 * p + j;
					px = px << 4 | ((w[nibble / 4] >> (12 - 4 * (nibble % 4))) & 0xF);
				}
				uint8_t *b = out + 3 * (p / 2);
				if (p % 2 == 0) {
					b[0] = (uint8_t)px;
					b[1] = (uint8_t)((b[1] & 0xF0) | (px >> 8));
				} else {
					b[1] = (uint8_t)((b[1] & 0x0F) | ((px & 0xF) << 4));
					b[2] = (uint8_t)(px >> 4);
				}
			}
		} else {
			// A word a pixel, as the pixels lie in memory.
			for (int i = 0; i < 16; i++) {
				out[2 * i] = (uint8_t)w[i];
				out[2 * i + 1] = (uint8_t)(w[i] >> 8);
			}
		}
		memcpy(row, out, (size_t)(room < (int64_t)sizeof(out) ? room : (int64_t)sizeof(out)));
	}
}
