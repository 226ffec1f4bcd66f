// The abstract IIDC2 register view: the base of the USB3 view (and through
// it the confocal unit view) and of the CoaXPress view. It adds to the
// shared register-view code the calibration-status thread, the mapping of
// refused register accesses to the camera's status, the camera-type list,
// the property dispatch by group, the capability words and the data type,
// direct register access at a high offset, and the wait for the camera to
// be ready for images before a capture starts.
//
// Sources: viewiidc2base.cpp (life cycle, errors, identity, capture hooks,
// direct access), viewiidc2base_dispatch.cpp (dispatch, capabilities, data
// type, image format), viewiidc2base_cameratypes.cpp (the list, as data).
#pragma once

#include <stdint.h>

#include "pollthreads.h"
#include "viewiidc2common.h"

// One row of the camera-type list; an empty pattern ends it.
struct IIDC2CAMERATYPE {
	const char *pattern;
	const char *version; // or null: no version condition
	int32_t mode; // 0 equal, 1 at least, -2 below
	int32_t cameratype;
	int32_t value;
};

extern const IIDC2CAMERATYPE iidc2cameratypes[];

class viewiidc2base : public viewiidc2common
{
public:
	viewiidc2base();
	~viewiidc2base() override;

	/* Register failures: the code a view reports after a failed map
	 * operation, from the map's last error. */
	int check_iidc2lasterror(int code);

	/* Identity. */
	int set_cameratype(const char *model, const char *version, int &value);
	int get_cameratype() const { return m_cameracode; }
	int initialize_param_by_iidc2val();
	int initialize_param_by_regparam();

	/* Dispatch (viewiidc2base_dispatch.cpp). */
	int on_set_propertyvalue(zelo_property *p, int id, double value) override;
	int on_query_propertyvalue(zelo_property *p, double &value, int option) override;
	int on_inquire_propertyvalue(zelo_property *p, int id) override;
	virtual int on_query_propertyvalue_exposuretime(double &value, int option);
	virtual int on_query_propertyvalue_internallinespeed(double &value, int option);

	/* Capabilities, data type and image format. */
	int update_capabilities() override;
	int update_property_imagepixeltype(int setvalue, int rebuild) override;
	int setvalue_datatype(int type) override;
	int update_imageformat() override;
	int update_properties_highdynamicrangemode() override;

	/* Sensor modes. */
	int get_sensormodeindex(double mode) override;
	int is_sensormode_photonnumberresolving() override;
	virtual int is_support_roiswitching();
	virtual int update_properties_roiswitching(int values, int attributes);
	virtual int set_propertyvalue_roiswitching(zelo_property *p, double value);

	/* Exposure and timing in the abstract view's own forms. */
	int reflect_propertyvalue_exposuretime() override;
	double get_estimated_bufferfilled() override;

	/* Trigger: the code write of the views that keep the software
	 * trigger on TRIGGER SOURCE 125 (the USB3 view has its own). */
	int set_triggermode_to_iidc2reg(int source, int mode, int active) override;
	uint32_t get_triggerswitches() const override;
	void clear_softwarestart_emulation() override { m_options &= ~0x2u; }

	/* Capture hooks. */
	int preparecapture(int mode, int frames) override;
	int idle() override;
	int on_prepare_captureex(int &count) override;
	virtual int is_necessray_to_wait_imageready();
	// Longest wait for image ready in ms (10 s; tests shorten it).
	void set_imageready_waitbound(int ms) { m_imageready_bound = ms; }

	/* Direct register access: only at a high offset. */
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int is_support_directio_highoffset() override;
	int is_necessary_bidirection_imageprocess() override;

	/* Calibration: 0 while it runs, 1 when it ended well, else failed. */
	virtual int get_calibration_status() = 0;
	virtual int finish_correction_processing(int succeeded) = 0;
	/* The calibration-status thread's pause between polls (qMisc::sleep;
	 * a destroy ends it). */
	virtual void calibstatus_sleep(int ms);
	/* The calibration-status threads (qThreadCalibStatusIIDC2), one per
	 * calibration. */
	pollthreads m_calibthreads;

protected:
	int mapped_error(int code) override { return check_iidc2lasterror(code); }
	// The abstract view's dispatch by group (under the update lock).
	int dispatch_group_base(zelo_property *p, int id, double value);

	// Software trigger source code: 2, or 5 when TRIGGER SOURCE takes 125.
	int32_t m_softtriggersource;
	int32_t m_imageready_bound;
	// Per-sensor-mode image settings are the common records (nine here).

private:
	viewiidc2base(const viewiidc2base &) = delete;
	viewiidc2base &operator=(const viewiidc2base &) = delete;
};
