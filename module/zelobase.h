/*
 * Device object base of the camera module.
 *
 * A device handle that the module hands out is the address of a zelobase.
 * dispatch() decodes each device message, checks the caller's record,
 * calls one virtual operation, folds old-interface codes and keeps the
 * device's last error. zeloview (one camera) and zeloproxy (wait and
 * recording handles) derive from it.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>

#include "qCallGate.h"
#include "zelodevrecords.h"

class viewbase;
class propertylock;
struct _ZELO_HDR_PARAM;

/* Root of every object the module entry dispatches to. */
class implobj
{
public:
	virtual int32_t dispatch(ZELOMSG *msg) = 0;
	virtual ~implobj() = default;
};

/* Old parameter block header: size, id, input flags, output flags. */
struct _ZELO_HDR_PARAM {
	int32_t cbSize;
	uint32_t id;
	int32_t inputflag;
	int32_t outputflag;
};

class zelobase : public implobj
{
public:
	zelobase();
	~zelobase() override;

	int32_t dispatch(ZELOMSG *msg) override;

	virtual int open(HZELO &handle, const char *name);
	virtual int close(int mode);
	virtual int on_open(const char *name, int by_application) = 0;
	virtual int on_close(int mode, int by_application) = 0;
	virtual int usermemory(int lock, void *first, void *last) = 0;
	virtual int allocframe(int frames) = 0;
	virtual int attachbuffer(void **frames, int bytes, int kind) = 0;
	virtual int freeframe() = 0;
	virtual int buf_release(int kind) = 0;
	virtual int releasebuffer() = 0;
	virtual int precapture(int mode) = 0;
	virtual int capture() = 0;
	virtual int _captureex(int frames) = 0;
	virtual int captureex(int frames) = 0;
	virtual int cap_start(int sequence) = 0;
	virtual int cap_bufrecord() = 0;
	virtual int idle() = 0;
	virtual int wait(uint32_t *events, int timeout, void *cond) = 0;
	virtual int firetrigger(int from_emulation, int param) = 0;
	virtual int lockdata(void **pointer, int32_t *rowbytes, int index) = 0;
	virtual int lockbits(char **pointer, int32_t *rowbytes, int index) = 0;
	virtual int unlockdata() = 0;
	virtual int unlockbits() = 0;
	virtual int query_propertyvalue(int flag, int id, double &value, int option) = 0;
	virtual int set_propertyvalue(int flag, int id, double value, int option) = 0;
	virtual int get_propertyvalue(int flag, int id, double &value, int option) = 0;
	virtual int setget_propertyvalue(int flag, int id, double &value, int option) = 0;
	virtual int propertyattr(int flag, ZELOPROP_ATTR *attr, int bytes) = 0;
	virtual int propertyvaluetext(int flag, void *rec, int bytes) = 0;
	virtual int propertyname(int flag, void *rec, int bytes) = 0;
	virtual int getnextpropertyid(int flag, int id, int32_t &next, int option) = 0;
	virtual int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int queryparamcount(int32_t &count) = 0;
	virtual int queryparamid(int32_t *ids, int count) = 0;
	virtual int getvaluemap(int id, int32_t &kind, const void *&map, int32_t &count) = 0;
	virtual int refreshbackfocusposini() = 0;
	virtual int dev_getcapability(ZELODEV_CAPABILITY &cap);
	virtual int cap_record(void *hrec);
	virtual int on_closed_zelorec();
	virtual int buf_lockframe(ZELOBUF_FRAME &rec);
	virtual int buf_copyframe(ZELOBUF_FRAME &rec);
	virtual int buf_getmetadata(ZELO_METADATAHDR &hdr);
	virtual int get_targetbuffer(int newest, int index, void **frame);
	virtual int get_targetbuffer(int newest, int index, void **frame, uint32_t &bytes);
	virtual int get_recording_src(int index, void **frame);
	virtual int get_recording_src(int index, void **frame, uint32_t &marker);
	virtual int get_recording_marker(int index, uint32_t &marker);
	virtual int devsetdata(ZELODATA_HDR *hdr, int bytes) = 0;
	virtual int devgetdata(ZELODATA_HDR *hdr, int bytes) = 0;
	virtual int get_propertyvalue_long(int id, int &value, int option);
	virtual bool is_opened(int strict) = 0;
	virtual bool is_busy() = 0;
	virtual int getvalue_status(int32_t &status, int option) = 0;
	virtual int set_harmonious_parameters(void *params, int status) = 0;
	virtual void set_xml(void *xml) = 0;
	virtual viewbase *get_view();
	virtual void set_relation(zelobase *related) = 0;
	virtual int getstring(int id, char *text, int bytes) = 0;
	virtual int getvalue_capability_functions() = 0;
	virtual int getvalue_capability_datatype() = 0;
	virtual int getvalue_capability_bitstype() = 0;
	virtual int getvalue_capability_event() = 0;
	virtual int setvalue_bitstype(int type) = 0;
	virtual int setvalue_datatype(int type) = 0;
	virtual int getvalue_bitstype(int32_t &type) = 0;
	virtual int getvalue_datatype(int32_t &type) = 0;
	virtual int getdatarange(int32_t &max);
	virtual int getbitssize(int32_t &width, int32_t &height);
	virtual int getdatasize(int32_t &width, int32_t &height);
	virtual int queryupdate(uint32_t &flags, int option) = 0;
	virtual int setvalue_binning(int binning);
	virtual int getvalue_binning(int32_t &binning);
	virtual int setvalue_triggermode(int mode) = 0;
	virtual int setvalue_triggerpolarity(int polarity);
	virtual int getvalue_triggermode(int32_t &mode) = 0;
	virtual int getvalue_triggerpolarity(int32_t &polarity);
	virtual int getvalue_framecount(int32_t &frames) = 0;
	virtual int getvalue_dataframebytes(int32_t &bytes) = 0;
	virtual int getvalue_rowbytes(int32_t &rowbytes);
	virtual int setvalue_lutbitsinputrange(int top, int bottom) = 0;
	virtual int setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom) = 0;
	virtual int getvalue_transferinfo(int32_t &newest, int32_t &count) = 0;
	virtual int getvalue_transferinfo(ZELOCAP_TRANSFERINFO *info) = 0;
	virtual int getvalue_framereadouttime(double &seconds) = 0;
	virtual int getvalue_scanspeed(int32_t &speed) = 0;
	virtual int setvalue_scanspeed(int speed) = 0;
	virtual int getvalue_scanspeedmax(int32_t &max) = 0;
	virtual int idfeaturevalue_to_idprop(int feature, int &idprop);
	virtual int idfeaturemode_to_idprop(int feature, int &idprop);
	virtual int setgetparam_rgbratio(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int setgetparam_feature(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int getparam_featureinq(_ZELO_HDR_PARAM *block, int bytes);
	virtual int setgetparam_subarray(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int getparam_subarrayinq(_ZELO_HDR_PARAM *block, int bytes);
	virtual int get_subarrayinq(int hbin, int vbin, int &r1, int &r2, int &r3, int &r4, int &r5, int &r6) = 0;
	virtual int setgetparam_gating(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int getparam_gatinginq(_ZELO_HDR_PARAM *block, int bytes);
	virtual int getvalue_gating_supporttrigger(int32_t &mask);
	virtual int get_gatingattr(void *attr) = 0;
	virtual int set_gatingvalue(void *value) = 0;
	virtual int get_gatingvalue(void *value) = 0;
	virtual int setgetparam_ipaddr(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int set_ipaddr(void *addr) = 0;
	virtual int get_ipaddr(void *addr) = 0;
	virtual int devsetdata_region(void *rec, int bytes) = 0;
	virtual int devsetdata_lut(void *rec, int bytes) = 0;
	virtual int devsetdata_directcomm(void *rec, int bytes) = 0;
	virtual int devsetdata_directio(void *rec, int bytes) = 0;
	virtual int devgetdata_directio(void *rec, int bytes) = 0;
	virtual int devgetdata_auxdata(void *rec, int bytes) = 0;
	virtual int devgetdata_ipaddrv4(void *rec, int bytes) = 0;
	virtual int devsetdata_ipaddrv4(void *rec, int bytes) = 0;
	virtual int devgetdata_directgrab(void *rec, int bytes) = 0;
	virtual int devsetdata_directgrab(void *rec, int bytes) = 0;
	virtual int devgetdata_directcommode(void *rec, int bytes) = 0;
	virtual int devsetdata_directcommode(void *rec, int bytes) = 0;
	virtual int devgetdata_directgenicam(void *rec, int bytes) = 0;
	virtual int devsetdata_directgenicam(void *rec, int bytes) = 0;
	virtual int update_properties(int option) = 0;

	/* Creates a wait handle for this device (message 0x2418). */
	int _wait_open(ZELOWAIT_OPEN *rec);

	int32_t get_lasterror() const { return m_lasterror; }

	/*
	 * The application's calls into this device pass this gate (the module
	 * entry takes them through it); close and the module's uninitialise
	 * shut it so that nothing is inside while the device is taken down.
	 */
	qCallGate &callgate() { return m_calls; }
	/*
	 * Refuses later calls, wakes the calls that wait inside (the old wait
	 * call) and returns once none is inside. The gate stays shut: for the
	 * module's uninitialise, which deletes the device next.
	 */
	void shut_calls();

protected:
	/* Stores a failure as the last error and passes any result on. */
	int32_t keep(int32_t result);
	/* The lock the application's property calls hold alone (a cached
	 * read shares it); null when the device keeps none. */
	virtual propertylock *property_lock() { return nullptr; }
	/* The application's read of a value that needs no refresh, under the
	 * shared lock: 1 with the value, 0 when the whole read must run. */
	virtual int read_cached_propertyvalue(int, double &) { return 0; }
	/* Wakes the calls that wait inside the device: its gate is being shut. */
	virtual void wake_calls() {}
	/* The gate opens again after a close: waits may start again. */
	virtual void calls_resumed() {}

	/* Any thread that fails a call writes it. */
	std::atomic<int32_t> m_lasterror;
	int32_t m_idprop_featuremode_temperature;
	int32_t m_idprop_featuremode_exposuretime;
	int32_t m_roundup_subarray;
	int32_t m_overclock;
	uint8_t m_optionbits;

private:
	int32_t dispatch_old(ZELOMSG *msg, bool &known);
	int32_t dispatch_current(ZELOMSG *msg, bool &known);
	int setexposuretime(double value);
	int valuemap(void *data);
	int getpropertyvalue_or_string(ZELOMSG *msg);
	int attach_record(ZELOMSG *msg);
	int scanspeedinq(_ZELO_HDR_PARAM *block, int n);
	int scanspeed(_ZELO_HDR_PARAM *block, int n, int mode);
	int framereadouttime(_ZELO_HDR_PARAM *block);
	/* Under the close mutex: refuses later calls, wakes the calls that wait
	 * inside and returns once none is inside (open, close, shut_calls). */
	void empty_gate();
	/* Under the close mutex: waits may start again and the gate lets calls in. */
	void reopen_gate();

	qCallGate m_calls;
	/* One close or shut at a time: the gate has one owner. */
	std::mutex m_closemutex;
};

/* Folds a view failure the way the old interface reports it. */
int32_t zelobase_fold_oldcode(int32_t code);
