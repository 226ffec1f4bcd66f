/*
 * A recording session: the object behind a recording handle. It owns one
 * ZEPIX file through its writer, is bound to one device, and cuts the
 * recording into sessions: it composes each session's header and info
 * items from the device's view, hands the view's frames to the writer,
 * takes the writer's notifications, keeps stamps, frame offsets and user
 * data in memory, finishes sessions and the file, and reads recorded frames
 * back.
 *
 * Locks, in the order they may be taken: the bound view's property lock
 * (taken here by a session start and a resume, whose items read the view's
 * properties), the view's session lock (held by the view around writeimage
 * and refresh_before_capstart, which a capture start calls under the
 * property lock), the operation lock (every public operation; readers are
 * served one at a time under it), the store lock (frame counts, stamps,
 * offsets, append position, item status; the writer's thread takes only
 * this one). A session start closes a session that still records under the
 * operation lock alone, before it takes the property lock: that close waits
 * for the writer's thread, which reads frames through device locks taken
 * ahead of the property lock. The device is told that the recording closed
 * with no lock of this object held.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "zelometablock_v100.h"
#include "zelorec.h"
#include "zelorec_sizeof.h"
#include "zepix.h"
#include "zepixrec.h"

class callback_fromrecctrl;
class imageprocess;
class viewbase;
class zeloview;
class zepixrec_v100;

/* Per-view recording layout, made at session start. */
struct ZELOREC_VIEWINFOv100 {
	int32_t size; /* 60 */
	int32_t processtype;
	int32_t framesperbundle;
	int32_t frameorder;
	/* The view's ZELOREC_FRAMEINFOv100 from its size word to its frame bytes. */
	int32_t infosize;
	int32_t reserved[2];
	int32_t pixeltype;
	int32_t left;
	int32_t top;
	int32_t width;
	int32_t height;
	int32_t rowbytes;
	int32_t framebytes;
	int32_t footerbytes;
};
static_assert(sizeof(ZELOREC_VIEWINFOv100) == 60, "per-view layout");

/* Per-view store of a session. */
struct ZELOREC_VIEWMETAINFOv100 {
	/* Binary areas of all frames, then their text areas. */
	std::vector<uint8_t> userdata;
	std::vector<int32_t> bincount;
	std::vector<int32_t> textcount;
	std::vector<uint32_t> codepage;
	std::vector<uint32_t> framestamp;
	std::vector<ZELO_TIMESTAMP> timestamp;
	/* The maker's frame format only: each frame from the image data start. */
	std::vector<int64_t> frameoffset;
	int32_t timing = 0;
	int32_t producer = 0;
	int32_t replaceunit = 0;
	int32_t replaceoffset = 0;
	int32_t replacestep = 0;
	std::vector<uint8_t> readbuffer;
	std::vector<uint8_t> target;
};

class ZELOREC_v100 : public ZELOREC, public zepixrec_source
{
public:
	ZELOREC_v100();
	~ZELOREC_v100() override;

	ZELOREC_v100(const ZELOREC_v100 &) = delete;
	ZELOREC_v100 &operator=(const ZELOREC_v100 &) = delete;

	/*
	 * Set-up by whoever opens a recording; nothing in the module does.
	 * set_zelorec_sizeof comes first.
	 */
	/* The session owns the writer from here on. */
	int set_writer(zepixrec_v100 *writer);
	/* What the writer's thread reports to (zepixrec_v100::set_callback). */
	callback_fromrecthread_v100 *get_writer_callback();
	void set_zelorec_sizeof(const ZELOREC_SIZEOF &size);
	int set_framepersession(int frames);
	int set_session_capacity(int binbytes, int textbytes);
	int set_frame_capacity(int binbytes, int textbytes);
	int write_header(int binbytes, int textbytes);

	/* What the view asks. */
	void set_callback_fromrecctrl(callback_fromrecctrl *controller) override;
	int start_session(const ZELOREC_FRAMEINFOv100 *info, int count, int topdummy, int reattach) override;
	int is_valid() override;
	int is_recording() override;
	int refresh_before_capstart() override;
	int attach_hzelo(void *device) override;
	int writeimage(int frame, char *metadata, int bytes) override;
	int writeimage(void *data, int bytes) override;
	int writeimage(int frame, char *footer, int footerbytes, char *metadata, int bytes) override;
	int skipimage(int frame) override;
	int get_framecapacity() override;
	ACROSSZELOMETABLOCKv100 *get_metablock() override;

	/* The public recording calls. A close that fails can be taken again: it
	 * goes on where the last one stopped. */
	int close() override;
	int pause() override;
	int resume() override;
	int status(ZELOREC_STATUS *rec) override;
	int lockframe(ZELOREC_FRAME *rec) override;
	int copyframe(ZELOREC_FRAME *rec) override;
	int writeuserdata(const ZELO_USERDATA *rec) override;
	int getuserdata(ZELO_USERDATA *rec) override;
	int writemetadata(const ZELO_METADATAHDR *hdr) override;
	int lockmetadata(ZELO_METADATAHDR *hdr) override;
	int copymetadata(ZELO_METADATAHDR *hdr) override;
	int lockmetadatablock(ZELO_METADATABLOCKHDR *hdr) override;
	int copymetadatablock(ZELO_METADATABLOCKHDR *hdr) override;

	/* What the writer asks: forwarded to the bound device. */
	int get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex) override;
	int get_recording_srcmarker(int index, uint32_t &frameindex) override;

	/* The writer's notifications (on its thread). */
	void on_callback_fromrec_zepixrec(int type, void *data);

private:
	/* Item status words. */
	enum : uint32_t {
		STATUS_NONE = 0,
		STATUS_POINTSUNKNOWN = 1,
		STATUS_RECORDING = 2,
		STATUS_SCHEDULED = 0x10000003,
		STATUS_COMPLETE = 0x1000000F,
		STATUS_SCHEDULEDBIT = 0x10000000,
	};
	enum { MAXITEMS = 64, FOOTERPARTS = 4 };

	struct item {
		uint32_t code;
		uint32_t status;
	};
	struct footerpart {
		int present;
		int offset;
	};
	struct extraction {
		int kind = 0;
		std::vector<uint8_t> data;
	};
	class writeradapter : public callback_fromrecthread_v100
	{
	public:
		explicit writeradapter(ZELOREC_v100 *owner) : m_owner(owner) {}
		void do_callback(int code, void *data) override { m_owner->on_callback_fromrec_zepixrec(code, data); }

	private:
		ZELOREC_v100 *m_owner;
	};

	/*
	 * The bound view's property lock, then the operation lock, for a scope:
	 * for the operations that read the view's properties under the
	 * operation lock. Taken again when the binding changed between the two
	 * (it changes only under the operation lock).
	 */
	class operationhold
	{
	public:
		explicit operationhold(ZELOREC_v100 &rec);
		~operationhold();
		operationhold(const operationhold &) = delete;
		operationhold &operator=(const operationhold &) = delete;

	private:
		ZELOREC_v100 &m_rec;
		viewbase *m_view;
	};

	/* The bound device's view, asked again on every use; null without one. */
	viewbase *view();
	int read_property(int id, double &value);
	int is_property_perview(int id);

	/* Sessions (zelorec_v100_session.cpp). */
	void build_itemtable(int replace, int highcontrast, int qvt);
	int64_t get_itemsize(uint32_t code);
	/* 1 with the offset from the session start, or ZELOERR_UNREACH. */
	int get_dataoffset(uint32_t code, int64_t &offset);
	int64_t get_written_imagedatasize();
	int64_t get_written_metadatasize();
	int64_t get_maxsessionsize();
	/* The most the end block and the file's user data take. */
	int64_t get_fileendsize();
	uint32_t get_itemstatus(uint32_t code);
	void set_itemstatus(uint32_t code, uint32_t status);
	void clear_itemstatus();
	int has_item(uint32_t code);
	/* A positioned write; counted when it lands at the append position. */
	int write_item(int64_t offset, const void *data, int64_t bytes);
	int on_writedata(const void *data, int64_t bytes, int counted);
	/* A positioned write that leaves the append position alone. */
	int write_uncounted(int64_t offset, const void *data, int64_t bytes);
	int write_session_item_on_start(const ZELOREC_FRAMEINFOv100 *info, int views);
	int write_session_item_on_end();
	int write_sessionheader_on_start(const ZELOREC_FRAMEINFOv100 *info, int views);
	void initialize_viewinfo_param(const ZELOREC_FRAMEINFOv100 *info);
	void set_zelometa_to_viewmetainfo();
	void refresh_viewmetainfo();
	int start_recording();
	int stop_recording();
	int end_session();
	int close_session();
	/* The last session's end, the end block, the file's user data and the
	 * file header. */
	int end_session_and_file();
	/* start_session's work, under an operationhold with no session recording. */
	int begin_session(const ZELOREC_FRAMEINFOv100 *info, int count, int topdummy);
	/* A session whose writer still records. */
	bool session_recording();
	/* Closes the session without the controller hearing of its end: a new
	 * one starts at once. */
	int close_session_unannounced();
	void schedule_useritems();
	void set_recimage_info(const RECCALLBACK_OPTIONv100 *option);
	int release_hrec_in_zelo(zeloview *device);
	/* The device marks each frame buffer with the frame it holds (by the
	 * frame's stamp, not its index): the mark a frame's buffer had when
	 * the writer took it is what "the frame index the buffer holds" is
	 * compared with after the write. */
	void remember_marker(int index, uint32_t value);
	uint32_t held_frameindex(int index, uint32_t value);
	int views() const { return m_views; }

	/* Items (zelorec_v100_items.cpp). */
	int write_item_by_code(uint32_t code);
	int write_metainfo();
	int write_metadatainfo();
	int write_versioninfo();
	int write_framestampinfo();
	int write_timestampinfo();
	int write_replaceinfo();
	int write_attributeinfo();
	int write_processinfo();
	int write_versiondata();
	int write_processdata();
	int write_frameoffsets();
	int write_frameuserinfo();
	int write_frameuserdata();
	int write_sessionuserinfo();
	int write_sessionuserdata();
	int64_t calc_sizeof_zeloverdata();
	int positiontype() const;
	int vieworder() const;
	int64_t relative_to_metainfo(uint32_t code);

	/* Reading frames back (zelorec_v100_frame.cpp). */
	int read_recordedimage(int frame, const ZEPIX_VIEWINFOv100 &info, ZELOREC_VIEWMETAINFOv100 &store);
	int read_recordedimage(int frame, int view, const ZEPIX_VIEWINFOv100 &first, const ZEPIX_VIEWINFOv100 *second,
			       ZELOREC_VIEWMETAINFOv100 &store);
	int read_slot(int frame, int view);
	int make_targetimage(int view, int frame, const ZEPIX_VIEWINFOv100 &info, ZELOREC_VIEWMETAINFOv100 &store,
			     int64_t footerbase);
	int do_imageprocess_highcontrast(void *src, int srcrowbytes, void *dst, int dstrowbytes, int pixeltype, int width,
					 int height);
	int64_t footer_base(ZELOREC_VIEWMETAINFOv100 &store);
	void restore_replacedata(int frame, ZELOREC_VIEWMETAINFOv100 &store);
	void read_stamps(int frame, int view, ZELOREC_VIEWMETAINFOv100 &store, int64_t footerbase, ZELOREC_FRAME &rec);
	int read_imageattribute(int frame, int view, ZELOREC_VIEWMETAINFOv100 &store, int64_t footerbase);
	/* 1 when the source region lies inside `bytes` of the buffer. */
	static int region_fits(int64_t bytes, int64_t start, int rowbytes, int pixelbytes, int left, int top, int width,
			       int height);
	static int is_switch_horz_vert(int processtype);
	int is_qvt_imageformat();
	int can_read_rows_direct(const ZEPIX_VIEWINFOv100 &info, const ZELOREC_VIEWMETAINFOv100 &store,
				 const ZELOREC_FRAME &rec);
	int read_rows_direct(int frame, const ZEPIX_VIEWINFOv100 &info, ZELOREC_VIEWMETAINFOv100 &store,
			     const ZELOREC_FRAME &rec, ZELOREC_FRAME &work);
	int check_frameread(ZELOREC_FRAME &rec, int &view, int copy);

	/* Metadata and user data (zelorec_v100_userdata.cpp). */
	int select_view(int option, ZELOREC_VIEWMETAINFOv100 *&store);
	int frame_count();
	int lock_textblock(ZELO_METADATABLOCKHDR *hdr, int copy);
	int lock_binblock(ZELO_METADATABLOCKHDR *hdr, int copy);
	int lock_timestampblock(ZELO_METADATABLOCKHDR *hdr, int copy);
	int lock_framestampblock(ZELO_METADATABLOCKHDR *hdr, int copy);
	int lock_metadata(ZELO_METADATAHDR *hdr, int copy);
	int session_started();

	/* Owned parts. */
	zepixrec_v100 *m_writer;
	writeradapter m_adapter;
	imageprocess *m_imageprocess;
	zelometablock_v100 m_metablock;
	std::atomic<zeloview *> m_device;
	std::atomic<callback_fromrecctrl *> m_controller;

	std::mutex m_oplock;
	std::mutex m_storelock;
	/* The writer's life: shared while a frame is handed over. */
	std::shared_mutex m_writerlife;

	/* Sizes. */
	ZELOREC_SIZEOF m_sizeof;
	ZELOREC_SIZEOF m_viewsizeof;
	int32_t m_largealignment;
	int32_t m_sizeofset;

	/* The file. */
	int64_t m_append;
	ZEPIX_FILEHEADER *m_fileheader;
	int32_t m_filebincapacity, m_filetextcapacity;
	std::vector<uint8_t> m_fileuser;
	int32_t m_filebinbytes, m_filetextbytes;
	uint32_t m_filecodepage;

	/* The current session. */
	int64_t m_sessionstart;
	int32_t m_hasheader;
	ZEPIX_SESSIONHEADER m_header;
	std::vector<ZEPIX_VIEWINFOv100> m_viewinfo;
	int32_t m_views;
	uint32_t m_version;
	std::atomic<int32_t> m_framespersession;
	int32_t m_sessionbincapacity, m_sessiontextcapacity;
	std::vector<uint8_t> m_sessionuser;
	int32_t m_sessionbinbytes, m_sessiontextbytes;
	uint32_t m_sessioncodepage;
	int32_t m_framebincapacity, m_frametextcapacity;
	int32_t m_framecount;
	int32_t m_missingcount;
	/* Frames of the file's sessions that failed to reach the file. */
	int32_t m_failedwrites;
	int64_t m_lastblockbytes;
	int64_t m_imagebytes; /* frame bytes the writer reported for this session */
	item m_items[MAXITEMS + 1];
	std::vector<ZELOREC_VIEWMETAINFOv100> m_stores;
	std::vector<ZELOREC_VIEWINFOv100> m_layouts;
	std::vector<IMGRECVIEWPARAMv100> m_viewparams;
	IMGRECRECORDPARAMv100 m_recordparam;

	/* High contrast. */
	int32_t m_hcsupported, m_hcenabled;
	int32_t m_hckernelsize, m_hckernelflags;
	double m_hckernel[25];
	int32_t m_hcparam1, m_hcparam2;
	std::vector<uint8_t> m_scratch;

	/* What the view said at session start. */
	int32_t m_topdummy;
	int32_t m_framesperbundle;
	int32_t m_bundleemulation;
	int32_t m_onecameramultiview;
	int32_t m_bidirectional;
	footerpart m_footerparts[FOOTERPARTS];
	std::vector<int32_t> m_recprops;
	std::vector<extraction> m_extractions;

	int32_t m_paused;
	std::atomic<int> m_suppressended;

	enum { MARKERS = 256 };
	struct marker {
		int32_t index;
		uint32_t value;
		bool valid;
	};
	std::mutex m_markerlock;
	marker m_markers[MARKERS];
};
