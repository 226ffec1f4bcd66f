// The streaming thread of a USB3 Vision grabber: waits until the camera has
// a frame, reads each payload from the stream endpoint into the next capture
// buffer (in pieces when it is larger than one read), hands vendor user-data
// blocks to the data buffers, takes frame indexes and footers, recovers from
// stream errors, and reports every frame. It ends on its stop flag, after a
// snap's last frame, or when recovery fails; it waits only for the camera
// and its own reads, all of them bounded, so a stop ends it.
#pragma once

#include <stdint.h>

#include <atomic>
#include <vector>

#include "qThread.h"
#include "syncEvent.h"

class grabiidc2;
class grabiidc_callback;

class qThreadStreaming : public qThread
{
public:
	// Stream flags taken from the capture mode at create.
	enum {
		STREAM_IMAGEBUFFER = 1,
		STREAM_FRAMEINDEX = 2,
	};

	explicit qThreadStreaming(grabiidc2 *owner);
	~qThreadStreaming() override;

	void set_callback(grabiidc_callback *callback) { m_callback = callback; }

	int create() override;
	int destroy(int unused = 0) override;
	int main() override;

	// Asks the thread to stop; it ends at its next check.
	int idle();
	int wait_captureready(int ms);
	int wait_aborted(int ms);

	// Capture buffers (each of `capacity` bytes), footer entries (each of
	// `footerbytes`), data items (each of `itembytes`).
	void attachframebuffer(void **frames, int count, uint32_t capacity, void **footers, int footercount,
			       int footerbytes);
	void attachdatabuffer(void **items, int count, int itembytes);

	int on_wait_transferready();
	// Result of a transfer: the block is complete, failed (the thread ends),
	// or was dropped for a length the buffer cannot hold.
	enum { TRANSFER_FAILED = 0, TRANSFER_DONE = 1, TRANSFER_DROPPED = 2 };
	int bulktransfer(char *buffer, uint32_t size, int timeout);
	int bulktransfer(char *buffer, uint32_t size, char *header, int timeout);
	void copy_footerblock(const char *buffer, int first, uint32_t bytes);
	int get_frameindex_from_footer(const char *buffer, uint32_t bytes) const;

	int get_framecounter() const { return m_framecounter.load(); }
	int get_datacounter() const { return m_datacounter.load(); }
	int get_lastframeindex() const { return m_lastframeindex; }
	int get_readsize() const { return (int)m_readsize; }
	// Block id of the last framed payload taken (-1 none), framed
	// payloads the camera reported failed or short.
	int64_t get_lastblockid() const { return m_lastblockid.load(); }
	int get_lostframes() const { return m_lostframes.load(); }
	// Whether `got` bytes at `p` are a leader, or the trailer of block
	// `blockid` (camera lengths checked against what arrived).
	static bool is_leader(const char *p, uint32_t got);
	static bool is_trailer(const char *p, uint32_t got, uint64_t blockid);
	const std::atomic<int> &stopflag() const { return m_stop; }

	// A sleep of the streaming path that never ends the thread by itself.
	static void pause(int ms);

private:
	int capture();
	// What to do after a failed read: 1 read again, 0 give up.
	int recover(int &attempt, uint64_t start, bool &recovered);
	int footer_length() const;
	// The rest of a framed block after its leader: the payload transfers
	// into `buffer` (at most `size` bytes), then the trailer. TRANSFER_DONE
	// with the valid payload bytes in `valid`, TRANSFER_DROPPED for a
	// payload the camera reported failed or short, -1 when a read failed.
	int framedtransfer(char *buffer, uint32_t size, const char *leader, uint32_t leaderbytes, int timeout,
			   uint32_t &valid);
	// One transfer of at most `ask` bytes (reads joined until it ends).
	int read_transfer(char *buffer, uint32_t ask, uint32_t &got, int timeout);
	// One payload transfer the host planned at `planned` bytes, read
	// whole (the camera may pad it to that size): the first `room` bytes
	// go to `buffer`, the rest through the spill and let go. `got` counts
	// the transfer, `kept` what `buffer` took; `head` shows its first
	// bytes.
	int read_planned(char *buffer, uint32_t room, uint32_t planned, uint32_t &got, uint32_t &kept,
			 const char *&head, int timeout);
	void lost_frame();
	// The block's end by its trailer (`got` bytes).
	int endblock(const char *trailer, uint32_t got, uint64_t blockid, uint32_t filled, uint32_t size, uint32_t &valid);

	grabiidc2 *m_owner;
	grabiidc_callback *m_callback;
	char **m_frames;
	int m_framecount;
	uint32_t m_capacity;
	void **m_footers;
	int m_footercount;
	int m_footerentrybytes;
	void **m_items;
	int m_itemcount;
	int m_itembytes;
	std::atomic<int> m_framecounter;
	std::atomic<int> m_datacounter;
	std::atomic<int64_t> m_lastblockid;
	std::atomic<int> m_lostframes;
	int m_readyframes;
	int m_lastframeindex;
	std::atomic<int> m_stop;
	uint32_t m_streamflags;
	uint32_t m_readsize;
	// Bytes of the last block the footers are taken from.
	uint32_t m_blockbytes;
	// Where the rest of a transfer the buffer cannot hold is read.
	std::vector<char> m_spill;
	syncEvent m_captureready;
	syncEvent m_aborted;
};
