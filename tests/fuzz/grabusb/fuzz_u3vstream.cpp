// grabiidc2's control channel and streaming thread against a transport whose
// acknowledges and stream transfers come from the input. The camera's
// bootstrap is answered properly (so that every input reaches the stream);
// from then on each acknowledge and each bulk read takes the next piece of
// the input: a 16-bit length, then that many bytes (a piece longer than the
// read continues at the next read, as a transfer does). The stream registers
// are read from input acknowledges (pending, stale, short or refused ones
// included), then the thread captures until the input runs out.
#include <stdint.h>
#include <string.h>

#include <map>
#include <vector>

#include "LIBUSB.h"
#include "grabiidc2.h"
#include "qThreadStreaming.h"

namespace {

class fuzz_transport : public LIBUSB
{
public:
	explicit fuzz_transport(const tagLIBUSBINFO &info) : LIBUSB(info) {}

	bool booting = true;
	const uint8_t *data = nullptr;
	size_t size = 0, pos = 0;
	size_t piece = 0;	// bytes left of the current piece

	int send_cmd(char *buffer, uint32_t bytes, int) override
	{
		if (!booting || bytes < 20)
			return 0;
		// The bootstrap as a camera answers it.
		uint16_t id, request;
		uint64_t address;
		memcpy(&id, buffer + 6, 2);
		memcpy(&request, buffer + 10, 2);
		memcpy(&address, buffer + 12, 8);
		std::vector<char> ack(12, 0);
		const uint32_t prefix = 0x43563355;
		memcpy(ack.data(), &prefix, 4);
		memcpy(ack.data() + 10, &request, 2);
		if (id == 0x0800 && bytes >= 24) {
			uint16_t count;
			memcpy(&count, buffer + 22, 2);
			const uint16_t ackid = 0x0801;
			memcpy(ack.data() + 6, &ackid, 2);
			memcpy(ack.data() + 8, &count, 2);
			for (uint16_t i = 0; i < count; i++)
				ack.push_back((char)byte_at(address + i));
		} else {
			const uint16_t ackid = 0x0803, four = 4;
			memcpy(ack.data() + 6, &ackid, 2);
			memcpy(ack.data() + 8, &four, 2);
			ack.resize(16, 0);
		}
		m_acks.push_back(ack);
		return 0;
	}
	int receive_ack(char *buffer, uint32_t bytes, int, uint32_t *received = nullptr) override
	{
		if (received)
			*received = 0;
		if (!m_acks.empty()) {
			const std::vector<char> a = m_acks.front();
			m_acks.erase(m_acks.begin());
			const uint32_t n = a.size() < bytes ? (uint32_t)a.size() : bytes;
			memcpy(buffer, a.data(), n);
			if (received)
				*received = n;
			return 0;
		}
		uint32_t n = 0;
		const int r = take(buffer, bytes, n);
		if (received)
			*received = n;
		return r;
	}
	int bulk_read(char *buffer, uint32_t bytes, uint32_t &received, int) override
	{
		return take(buffer, bytes, received);
	}
	// Recovery never succeeds: the device is lost and the capture ends.
	int reset_device(int) override { return LIBUSBERR_NODEVICE; }
	int reset_interface(int) override { return LIBUSBERR_NODEVICE; }
	int close(int) override { return 0; }

private:
	uint8_t byte_at(uint64_t address) const
	{
		static const std::map<uint64_t, uint64_t> words = {
			{ 0x01CC, 200 }, { 0x01D8, 0x10000 }, { 0x10004, 0x5 }, { 0x10014, 0x10400 },
			{ 0x10018, 0x10400 }, { 0x10020, 0x20000 }, { 0x10038, 0x100000 },
			{ 0xFFFFF0100004ull, 1u << 29 },
		};
		for (const auto &w : words)
			if (address >= w.first && address < w.first + 8)
				return (uint8_t)(w.second >> (8 * (address - w.first)));
		return 0;
	}
	// The next piece (or the rest of the current one); the input's end is
	// a device that is gone.
	int take(char *buffer, uint32_t bytes, uint32_t &received)
	{
		received = 0;
		if (piece == 0) {
			if (pos + 2 > size)
				return LIBUSBERR_NODEVICE;
			piece = (size_t)data[pos] | (size_t)data[pos + 1] << 8;
			pos += 2;
			if (piece > size - pos)
				piece = size - pos;
			if (piece == 0)
				return 0;  // an empty transfer
		}
		const size_t n = piece < bytes ? piece : bytes;
		memcpy(buffer, data + pos, n);
		pos += n;
		piece -= n;
		received = (uint32_t)n;
		return 0;
	}

	std::vector<std::vector<char>> m_acks;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 4)
		return 0;
	// Capture mode (its low bits), and the capture buffer's size.
	const int mode = data[0] & 0x3;
	const uint32_t capacity = 1 + ((uint32_t)data[1] | (uint32_t)(data[2] & 0x3F) << 8);
	data += 4;
	size -= 4;

	tagLIBUSBINFO info;
	memset(&info, 0, sizeof info);
	info.kind = 2;
	info.timeout = 1;
	info.endpoint[0] = 0x81;
	info.endpoint[1] = 0x01;
	info.endpoint[4] = 0x83;
	fuzz_transport *t = new fuzz_transport(info);
	grabiidc2 g;
	g.setup(t);
	if (!g.initialize(""))
		return 0;
	t->booting = false;
	// Request ids from 0 whatever ran before: an input means the same
	// each time.
	grabiidc2::set_requestcounter(0);
	t->data = data;
	t->size = size;
	g.iidc_precapture(mode);
	g.setup_streaminfo();

	// The streaming thread's transfers, run here (a thread per input
	// would cost more than the input): blocks read one after another
	// into a buffer of the input's capacity, framed or bare, with or
	// without the vendor header, footers and frame indexes taken from
	// each, until a read fails.
	const U3V_CAPTURERECORD &rec = g.get_capturerecord();
	int64_t readsize = (int64_t)rec.transferbytes + rec.finaltransfer1bytes + rec.finaltransfer2bytes;
	if (rec.footerbytes == 0)
		readsize += rec.trailerbytes;
	if (readsize > (int64_t)capacity)
		readsize = capacity;
	if (readsize <= 0)
		return 0;
	// Buffers kept from input to input (the largest capacity is 16 KiB):
	// the frame ends where the storage does, so that ASan sees a read
	// past the capacity.
	static std::vector<char> frames(1u << 14);
	static char footers[2][32];
	void *footerp[2] = { footers[0], footers[1] };
	char *frame = frames.data() + (frames.size() - capacity);
	qThreadStreaming *thread = g.get_streamingthread();
	thread->attachframebuffer(nullptr, 0, capacity, footerp, 2, 32);
	char header[64];
	for (int block = 0; block < 64; block++) {
		const int r = rec.headerbytes > 0 ? thread->bulktransfer(frame, (uint32_t)readsize, header, 1)
						  : thread->bulktransfer(frame, (uint32_t)readsize, 1);
		if (r == qThreadStreaming::TRANSFER_FAILED)
			break;
		if (r == qThreadStreaming::TRANSFER_DROPPED)
			continue;
		thread->copy_footerblock(frame, block, (uint32_t)readsize);
		thread->get_frameindex_from_footer(frame, (uint32_t)readsize);
	}
	return 0;
}
