#include "SbTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {
const long ONE_SECOND = 1000000;

// a * scale + b, saturating instead of overflowing.
long scaledTotal(long a, long scale, long b) {
  long r;
  if (__builtin_mul_overflow(a, scale, &r) || __builtin_add_overflow(r, b, &r)) return std::numeric_limits<long>::max();
  return r;
}
}  // namespace

SbTime SbTime::maxTime() { return SbTime(std::numeric_limits<int64_t>::max(), ONE_SECOND - 1); }

void SbTime::setValue(int64_t s, long us) {
  // Carry whole seconds out of the microseconds, then borrow so that the
  // microseconds end up in 0..999999. Seconds beyond the 64-bit range
  // saturate instead of overflowing.
  int64_t carry = us / ONE_SECOND;
  us %= ONE_SECOND;
  if (us < 0) {
    us += ONE_SECOND;
    carry -= 1;
  }
  if (__builtin_add_overflow(s, carry, &s)) {
    if (carry > 0) {
      *this = maxTime();
    } else {
      sec = std::numeric_limits<int64_t>::min() + 1;  // as setValue(double) saturates
      usec = 0;
    }
    return;
  }
  sec = s;
  usec = us;
}

void SbTime::setValue(double t) {
  if (std::isnan(t)) t = 0.0;
  // Values beyond the range of the seconds saturate.
  const double limit = 9.0e18;
  if (t >= limit) {
    *this = maxTime();
    return;
  }
  if (t <= -limit) {
    sec = std::numeric_limits<int64_t>::min() + 1;
    usec = 0;
    return;
  }
  if (t >= 0) {
    // To the nearest microsecond: a time written as decimal text reads back
    // as the same time (truncation would lose one on 3888.888888).
    sec = static_cast<int64_t>(t);
    usec = std::lround((t - std::floor(t)) * 1000000.0);
    if (usec == ONE_SECOND) {
      sec++;
      usec = 0;
    }
  } else {
    SbTime pos(-t);
    if (pos.usec == 0) {
      sec = -pos.sec;
      usec = 0;
    } else {
      sec = -pos.sec - 1;
      usec = ONE_SECOND - pos.usec;
    }
  }
}

// Sums and differences beyond the range of the seconds saturate (a time
// "never" plus an interval stays the latest time instead of wrapping).
SbTime operator+(const SbTime &t0, const SbTime &t1) {
  int64_t s;
  if (__builtin_add_overflow(t0.sec, t1.sec, &s))
    return t1.sec > 0 ? SbTime::maxTime() : SbTime(std::numeric_limits<int64_t>::min() + 1, 0);
  return SbTime(s, t0.usec + t1.usec);
}

SbTime operator-(const SbTime &t0, const SbTime &t1) {
  int64_t s;
  if (__builtin_sub_overflow(t0.sec, t1.sec, &s))
    return t1.sec < 0 ? SbTime::maxTime() : SbTime(std::numeric_limits<int64_t>::min() + 1, 0);
  return SbTime(s, t0.usec - t1.usec);
}

SbTime SbTime::getTimeOfDay() {
  SbTime t;
  t.setToTimeOfDay();
  return t;
}

void SbTime::setToTimeOfDay() {
  struct timeval tv;
  if (gettimeofday(&tv, nullptr) < 0) perror("gettimeofday");
  setValue(tv.tv_sec, tv.tv_usec);
}

SbString SbTime::format(const char *fmt) const {
  int64_t s = sec;
  long us = usec;
  SbBool negative = FALSE;
  if (s < 0) {
    negative = TRUE;
    if (us == 0) {
      s = -s;
    } else {
      s = -s - 1;
      us = ONE_SECOND - us;
    }
  }
  const long S = static_cast<long>(s);
  const long U = us;
  const long days = S / 86400, hours = S / 3600, minutes = S / 60;

  SbString result;
  char piece[64];
  for (const char *p = fmt; *p != '\0' && result.getLength() < 193; p++) {
    if (*p != '%') {
      piece[0] = *p;
      piece[1] = '\0';
    } else if (p[1] == '\0') {
      break;  // a trailing '%' is dropped
    } else {
      const char *sign = negative ? "-" : "";
      p++;
      switch (*p) {
        case 'D':
          snprintf(piece, sizeof piece, "%s%ld", sign, days);
          break;
        case 'H':
          snprintf(piece, sizeof piece, "%s%ld", sign, hours);
          break;
        case 'M':
          snprintf(piece, sizeof piece, "%s%ld", sign, minutes);
          break;
        case 'S':
          snprintf(piece, sizeof piece, "%s%ld", sign, S);
          break;
        case 'I':
          snprintf(piece, sizeof piece, "%s%ld", sign, scaledTotal(S, 1000, U / 1000));
          break;
        case 'U':
          snprintf(piece, sizeof piece, "%s%ld", sign, scaledTotal(S, 1000000, U));
          break;
        case 'h':
          snprintf(piece, sizeof piece, "%.2ld", hours - days * 24);
          break;
        case 'm':
          snprintf(piece, sizeof piece, "%.2ld", minutes - hours * 60);
          break;
        case 's':
          snprintf(piece, sizeof piece, "%.2ld", S - minutes * 60);
          break;
        case 'i':
          snprintf(piece, sizeof piece, "%.3ld", U / 1000);
          break;
        case 'u':
          snprintf(piece, sizeof piece, "%.6ld", U);
          break;
        case '%':
          snprintf(piece, sizeof piece, "%%");
          break;
        default:
          snprintf(piece, sizeof piece, "%%%c", *p);
          break;
      }
    }
    result += piece;
  }
  return result;
}

SbString SbTime::formatDate(const char *fmt) const {
  time_t t = static_cast<time_t>(sec);
  struct tm tmv;
  char buf[200];
  buf[0] = '\0';
  if (localtime_r(&t, &tmv) != nullptr) {
    if (strftime(buf, sizeof buf, fmt, &tmv) == 0) buf[0] = '\0';
  }
  return SbString(buf);
}
