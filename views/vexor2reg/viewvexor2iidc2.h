/*
 * viewvexor2iidc2: the base of the gen-2 line-scan views that reach the
 * camera through IIDC2 registers rather than text commands (USB3 and
 * CoaXPress). It owns the camera's register map, tells it the word order
 * of the view's transport, and answers the line and frame timing from the
 * acquisition registers.
 *
 * In line and TDI modes a frame is a bundle of lines: the frame interval
 * is then the bundle height (times the line averaging) times the line
 * interval, not the camera's frame-interval register.
 */
#pragma once

#include "camera_regparam.h"
#include "viewvexor2base.h"

class myIIDC2;

class viewvexor2iidc2 : public viewvexor2base
{
public:
	viewvexor2iidc2();
	~viewvexor2iidc2() override;

	/* 0 without a grabber; else makes the register map in this view's
	 * word order. */
	int preinitialize(int variant) override;

	virtual bool get_frameinterval_range(double &min, double &max, double &step);
	virtual bool get_frameinterval(double &value) const;
	virtual bool get_linerate_range(double &min, double &max, double &step) const;
	virtual bool get_linerate(double &value) const;
	virtual bool set_linerate(double value);
	virtual bool get_lineinterval_range(double &min, double &max, double &step) const;
	virtual bool get_lineinterval(double &value) const;
	virtual bool set_lineinterval(double value);
	virtual bool get_linespeed_range(double &min, double &max, double &step) const;
	virtual bool get_linespeed(double &value) const;
	virtual bool set_linespeed(double value);
	/* Multi-word capability masks in CoaXPress order: false here. */
	virtual bool is_proc_bigendian() const { return false; }

	myIIDC2 *registermap() const { return m_iidc2; }

	/* The camera's settings, kept before the initialisation steps read
	 * them (the factory hands them over). */
	void set_settings(const CAMERA_REGPARAM &settings) { m_settings = settings; }
	const CAMERA_REGPARAM &settings() const { return m_settings; }

protected:
	/* The view's working property of an id when it is readable. */
	zelo_property *readable_prop(int id) const;

	myIIDC2 *m_iidc2;
	CAMERA_REGPARAM m_settings;

private:
	viewvexor2iidc2(const viewvexor2iidc2 &) = delete;
	viewvexor2iidc2 &operator=(const viewvexor2iidc2 &) = delete;
};
