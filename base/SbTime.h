#ifndef GLIMMORA_SBTIME_H
#define GLIMMORA_SBTIME_H

#include <sys/time.h>

#include "SbBasic.h"
#include "SbString.h"

// A time or a duration: whole seconds and microseconds. Every value made by
// the toolkit keeps its microseconds in 0..999999; a negative time is stored
// with its seconds rounded down (-1.5 s is -2 s and 500000 us), so that
// seconds-then-microseconds comparison orders times correctly.
class SbTime {
 public:
  SbTime() : sec(0), usec(0) {}
  SbTime(double s) { setValue(s); }
  SbTime(int64_t s, long us) { setValue(s, us); }
  explicit SbTime(const struct timeval *tv) { setValue(tv->tv_sec, tv->tv_usec); }

  static SbTime getTimeOfDay();
  void setToTimeOfDay();

  static SbTime zero() { return SbTime(0, 0); }
  static SbTime maxTime();

  void setValue(double s);
  void setValue(int64_t s, long us);
  void setMsecValue(unsigned long msec) {
    setValue(static_cast<int64_t>(msec / 1000), static_cast<long>(1000 * (msec % 1000)));
  }

  // Seconds plus microseconds / 1e6.
  double getValue() const { return static_cast<double>(sec) + static_cast<double>(usec) / 1000000.0; }
  void getValue(int64_t &s, long &us) const {
    s = sec;
    us = usec;
  }
  void getValue(struct timeval *tv) const {
    tv->tv_sec = static_cast<time_t>(sec);
    tv->tv_usec = static_cast<suseconds_t>(usec);
  }
  // Computed modulo 2^64: no overflow for times far from now.
  unsigned long getMsecValue() const {
    return static_cast<unsigned long>(static_cast<uint64_t>(sec) * 1000u + static_cast<uint64_t>(usec / 1000));
  }
  int64_t getSeconds() const { return sec; }
  long getMicroseconds() const { return usec; }

  // A duration: %D %H %M %S %I %U totals, %h %m %s %i %u remainders.
  SbString format(const char *fmt = "%S.%i") const;
  // A date through localtime and strftime.
  SbString formatDate(const char *fmt = "%A, %D %r") const;

  friend SbTime operator+(const SbTime &t0, const SbTime &t1);
  friend SbTime operator-(const SbTime &t0, const SbTime &t1);
  SbTime &operator+=(const SbTime &tm) { return (*this = *this + tm); }
  SbTime &operator-=(const SbTime &tm) { return (*this = *this - tm); }
  SbTime operator-() const { return zero() - *this; }

  friend SbTime operator*(const SbTime &tm, double s) { return SbTime(tm.getValue() * s); }
  friend SbTime operator*(double s, const SbTime &tm) { return tm * s; }
  SbTime &operator*=(double s) { return (*this = *this * s); }
  friend SbTime operator/(const SbTime &tm, double s) { return tm * (1.0 / s); }
  SbTime &operator/=(double s) { return (*this = *this / s); }
  double operator/(const SbTime &tm) const { return getValue() / tm.getValue(); }

  int operator==(const SbTime &tm) const { return sec == tm.sec && usec == tm.usec; }
  int operator!=(const SbTime &tm) const { return !(*this == tm); }
  int operator<(const SbTime &tm) const { return sec < tm.sec || (sec == tm.sec && usec < tm.usec); }
  int operator>(const SbTime &tm) const { return tm < *this; }
  int operator<=(const SbTime &tm) const { return !(tm < *this); }
  int operator>=(const SbTime &tm) const { return !(*this < tm); }

 private:
  int64_t sec;
  long usec;
};

#endif
